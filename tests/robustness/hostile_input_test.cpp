// SPDX-License-Identifier: MIT
// Damaged and hostile recordings, run through both built tools as child processes (through their
// run functions in this process where the system lacks POSIX process control). For each
// recording: the exit status, the last line of standard error, a document that is valid JSON
// when the run succeeds, no hang, and memory within a bound:
//   - plain builds: at most 1 GiB of address space (setrlimit), so that a size taken from the
//     header cannot even be reserved, and a peak resident set of at most
//     kBaseRssKb + 6 x the file size (the 8 MB session text, which sesscan holds as bytes, as
//     text, as the track name and in the document, takes about 36 MB);
//   - AddressSanitizer builds: no single allocation over 256 MB, and a peak resident set of at
//     most kSanitizedBaseRssKb + 16 x the file size (shadow memory and the allocator's
//     quarantine come on top of what the tool itself holds).
// IBT_SHOW_RSS=1 prints the peak resident set and run time of every run.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "../../fuzz/text_checks.h"
#include "hostile_recordings.h"
#include "ibt/ibt_layout.h"
#include "support/test_support.h"
#include "tool_run.h"

namespace {

using hostile::Case;
using hostile::Expect;
using robustness::kSanitized;
using robustness::run_bounded;
using robustness::ToolRun;
using testing_support::TempDir;

constexpr long kBaseRssKb = 16 * 1024;
constexpr long kSanitizedBaseRssKb = 128 * 1024;

long rss_bound_kb(std::size_t file_size) {
  const long file_kb = static_cast<long>(file_size / 1024);
  return kSanitized ? kSanitizedBaseRssKb + 16 * file_kb : kBaseRssKb + 6 * file_kb;
}

/// The checks every run shares; returns the result for the case-specific ones.
void check_run(const ToolRun& r, const Expect& expect, std::size_t file_size,
               const std::string& what) {
  ASSERT_FALSE(r.timed_out) << what << ": no exit before the deadline";
  // Every recording here is handled in well under a second by a plain optimised build.
  EXPECT_LE(r.seconds, kSanitized ? 30.0 : 5.0) << what << ": run time in seconds";
  ASSERT_EQ(r.signal, 0) << what << ": ended by signal " << r.signal << "\n"
                         << r.err.substr(0, 4000);
  EXPECT_EQ(r.status, expect.status) << what << "\n" << r.err.substr(0, 2000);
  EXPECT_EQ(r.last_err_line(), expect.last_line) << what;
  EXPECT_LE(r.peak_rss_kb, rss_bound_kb(file_size)) << what << ": peak resident set in KB";
  if (std::getenv("IBT_SHOW_RSS"))
    std::printf("%8ld KB %6.2f s %s\n", r.peak_rss_kb, r.seconds, what.c_str());
  if (r.status == 0) {
    ASSERT_TRUE(r.out.ends_with("}\n")) << what;
    EXPECT_TRUE(ibtfuzz::is_json_document(std::string_view(r.out).substr(0, r.out.size() - 1)))
        << what;
  } else {
    EXPECT_EQ(r.out, "") << what;
  }
}

TEST(HostileInput, BothToolsEndCleanlyWithinBoundedMemory) {
  const std::string unavailable = robustness::tool_runs_unavailable();
  if (!unavailable.empty()) GTEST_SKIP() << unavailable;
  if (!robustness::tool_run_limits().empty()) {
    std::printf("Note: %s\n", robustness::tool_run_limits().c_str());
  }
  TempDir dir;
  for (const Case& c : hostile::cases()) {
    const std::string bytes = c.recording();
    const std::string path = dir.file("recording.ibt");
    testing_support::write_file(path, bytes);
    const ToolRun s = run_bounded("sesscan", {path});
    check_run(s, c.sesscan, bytes.size(), std::string("sesscan: ") + c.name);
    const ToolRun r = run_bounded("runpick", {path, std::to_string(c.lap)});
    check_run(r, c.runpick, bytes.size(), std::string("runpick: ") + c.name);
    EXPECT_EQ(testing_support::read_file(path), bytes) << c.name << ": the recording was changed";
  }
}

}  // namespace
