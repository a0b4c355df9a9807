// SPDX-License-Identifier: MIT
// The tools through their run functions in this process, for systems without the POSIX process
// control that the child runs need: exit status, streams and time are checked; the peak memory
// and a hang are not (a hang stops the whole test at ctest's time limit).

#include <chrono>

#include "runpick/run.h"
#include "sesscan/run.h"
#include "support/test_support.h"
#include "tool_run.h"

namespace robustness {

std::string tool_runs_unavailable() {
  return {};
}

std::string tool_run_limits() {
  return "run in process: the peak memory of each run is not measured";
}

ToolRun run_bounded(const std::string& tool, const std::vector<std::string>& args) {
  std::vector<std::string> command{tool};
  command.insert(command.end(), args.begin(), args.end());
  const testing_support::RunFunction run =
      tool == "sesscan" ? testing_support::RunFunction(sesscan::run) : runpick::run;
  const auto started = std::chrono::steady_clock::now();
  const testing_support::RunOutput r = testing_support::run_captured(run, command);
  ToolRun result;
  result.seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  result.status = r.status;
  result.out = r.out;
  result.err = r.err;
  return result;
}

}  // namespace robustness
