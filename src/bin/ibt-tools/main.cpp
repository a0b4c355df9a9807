// SPDX-License-Identifier: MIT
// ibt-tools: both tools in one program, for a host that embeds a single module (the viewer page).
// The base name of the program's name (its first argument) chooses the tool: "sesscan" or
// "runpick"; the tool then sees the command line as its own program would.

#include <string>
#include <string_view>
#include <vector>

#include "runpick/run.h"
#include "sesscan/run.h"
#include "telemetry/console.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args = ibt::platform::start_process(argc, argv);
  ibt::FileSink out(ibt::platform::standard_output());
  ibt::FileSink err(ibt::platform::standard_error());
  const ibt::Console console{out, err};
  std::string_view name = args.empty() ? std::string_view() : std::string_view(args[0]);
  if (const std::size_t slash = name.find_last_of("/\\"); slash != std::string_view::npos) {
    name.remove_prefix(slash + 1);
  }
  if (name == "sesscan") return sesscan::run(args, console);
  if (name == "runpick") return runpick::run(args, console);
  console.message("ibt-tools: the program name must be sesscan or runpick\n");
  return 1;
}
