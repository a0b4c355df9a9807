// SPDX-License-Identifier: MIT
// runpick: extracts one lap of an IBT recording and writes it as one compact lap document.

#include <string>
#include <vector>

#include "runpick/run.h"
#include "telemetry/console.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args = ibt::platform::start_process(argc, argv);
  ibt::FileSink out(ibt::platform::standard_output());
  ibt::FileSink err(ibt::platform::standard_error());
  return runpick::run(args, ibt::Console{out, err});
}
