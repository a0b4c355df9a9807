// SPDX-License-Identifier: MIT
// The tools as child processes: at most 1 GiB of address space (or, under AddressSanitizer, no
// single allocation over 256 MB), a deadline, and the peak resident set measured.

#include "child_process.h"
#include "tool_run.h"

namespace robustness {

std::string tool_runs_unavailable() {
  return tool_path("sesscan").empty() ? "IBT_BIN_DIR is not set (run through ctest)" : "";
}

std::string tool_run_limits() {
  return {};
}

ToolRun run_bounded(const std::string& tool, const std::vector<std::string>& args) {
  ChildOptions options;
  options.address_space_limit = std::size_t{1} << 30;
  options.sanitizer_allocation_limit_mb = 256;
  return run_child(tool_path(tool), args, options);
}

}  // namespace robustness
