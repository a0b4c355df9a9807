// SPDX-License-Identifier: MIT
#include "sesscan/session_scan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "ibt/json_writer.h"
#include "sesscan/session_document.h"
#include "support/test_support.h"

namespace {

using testing_support::IbtFixture;
using testing_support::VarType;

/// A recording with one record every 5 ms (200 per second), so that a valid lap of 400 s holds
/// 80,000 records: more than the scan keeps in memory. Each lap is given by its length in
/// seconds; the last one is still running when the recording ends.
std::string recording_of_laps(const std::vector<double>& lap_seconds) {
  IbtFixture fx;
  fx.add_channel("SessionTime", VarType::Double);
  fx.add_channel("Lap", VarType::Int);
  fx.add_channel("LapDistPct", VarType::Float);
  fx.add_channel("Speed", VarType::Float);
  fx.add_channel("Brake", VarType::Float);
  fx.add_channel("Throttle", VarType::Float);
  fx.add_channel("YawRate", VarType::Float);
  std::int64_t index = 0;
  for (std::size_t lap = 0; lap < lap_seconds.size(); ++lap) {
    const auto records = static_cast<std::int64_t>(std::llround(lap_seconds[lap] * 200.0));
    for (std::int64_t k = 0; k < records; ++k, ++index) {
      const double pct = static_cast<double>(k) / static_cast<double>(records);
      // Two braking zones a lap, a speed that differs from record to record.
      const bool braking = std::fmod(pct, 0.5) < 0.03;
      fx.add_record({{"SessionTime", static_cast<double>(index) * 0.005},
                     {"Lap", static_cast<double>(lap)},
                     {"LapDistPct", pct},
                     {"Speed", 40.0 + 20.0 * std::sin(static_cast<double>(index) * 0.001)},
                     {"Brake", braking ? 0.8 : 0.0},
                     {"Throttle", braking ? 0.0 : 1.0},
                     {"YawRate", 0.2 * std::cos(pct * 6.283)}});
    }
  }
  return fx.bytes();
}

/// The session document of the recording, with at most max_kept records of a lap kept in
/// memory while the records are read.
std::string session_document(const std::string& bytes, std::uint64_t max_kept,
                             std::size_t& longest_lap) {
  auto file = ibt::open_ibt_file(testing_support::memory_reader(bytes), {});
  EXPECT_TRUE(file);
  if (!file) return {};
  auto channels = sesscan::resolve_sample_channels(*file);
  EXPECT_TRUE(channels);
  auto scan = sesscan::scan_session(*file, *channels, {}, max_kept);
  EXPECT_TRUE(scan);
  if (!scan) return {};
  longest_lap = 0;
  for (const sesscan::LapAnalysis& lap : scan->laps) {
    longest_lap = std::max(longest_lap, lap.rows.size());
  }
  const ibt::SessionMeta meta;
  const auto outline = sesscan::build_track_outline(scan->best_lap_outline, 0, "");
  return ibt::json_text(
      sesscan::build_session_document(meta, std::move(scan->laps), scan->valid_count,
                                      scan->best_lap_time_ms, outline),
      2);
}

// A valid lap longer than the records kept in memory is read again from the file when it closes;
// the pass then goes on where it was. The document is the one of a scan that keeps every record.
TEST(SessionScan, ALapTooLongToKeepIsReadAgainIntoTheSameDocument) {
  struct Case {
    const char* name;
    std::vector<double> lap_seconds;
  };
  const Case cases[] = {
      // The long lap closes with laps after it: the pass resumes after reading it again.
      {"long lap in the middle", {20.0, 400.0, 60.0, 5.0}},
      // The long lap is the lap still running at the end of the recording.
      {"long lap running at the end", {20.0, 60.0, 400.0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string bytes = recording_of_laps(c.lap_seconds);
    std::size_t longest_read_again = 0;
    std::size_t longest_kept = 0;
    const std::string read_again =
        session_document(bytes, ibt::kMaxKeptRecords, longest_read_again);
    const std::string kept_whole =
        session_document(bytes, std::numeric_limits<std::uint64_t>::max(), longest_kept);
    EXPECT_GT(longest_read_again, ibt::kMaxKeptRecords);
    EXPECT_EQ(longest_read_again, longest_kept);
    EXPECT_TRUE(read_again == kept_whole) << "the documents differ";
  }
}

}  // namespace
