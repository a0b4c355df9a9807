// SPDX-License-Identifier: MIT
#pragma once
// One run of a built tool for the hostile-input table: its exit, its streams, its time and peak
// memory. Where the system lets a child process be limited and measured, the tool runs as one
// (tool_run_child.cpp); elsewhere its run function is called in this process
// (tool_run_in_process.cpp).

#include <string>
#include <vector>

#include "support/test_support.h"

namespace robustness {

/// True when the tools under test are built with AddressSanitizer (the asan preset): its shadow
/// memory and quarantine change what memory bounds mean.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kSanitized = true;
#else
inline constexpr bool kSanitized = false;
#endif
#else
inline constexpr bool kSanitized = false;
#endif

struct ToolRun {
  int status = -1;  // exit status, or -1 when the child did not exit normally
  int signal = 0;   // the signal that ended it
  bool timed_out = false;
  long peak_rss_kb = 0;  // ru_maxrss
  double seconds = 0.0;  // wall-clock time from start to exit
  std::string out;
  std::string err;

  /// The last line of standard error (without its line feed).
  std::string last_err_line() const { return testing_support::last_line(err); }
};

/// Why the tools cannot be run here, or empty when they can.
std::string tool_runs_unavailable();
/// What these runs do not check (printed with the results), or empty.
std::string tool_run_limits();
/// Runs tool ("sesscan" or "runpick") with args (its name is added first) within the memory
/// bounds of the table.
ToolRun run_bounded(const std::string& tool, const std::vector<std::string>& args);

}  // namespace robustness
