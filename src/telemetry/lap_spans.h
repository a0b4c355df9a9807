// SPDX-License-Identifier: MIT
#pragma once
// Cuts a recording into laps: a span closes wherever the lap counter changes or the lap
// distance wraps past the line.

#include <cstdint>
#include <optional>
#include <vector>

#include "telemetry/ibt_file.h"
#include "telemetry/result.h"

namespace telemetry {

struct LapSpan {
  double start_time = 0.0;  // seconds; 0.0 for the first span of a recording
  double end_time = 0.0;    // SessionTime of the record that begins the next span
  std::uint64_t start_record = 0;
  std::uint64_t end_record = 0;  // one past the lap's last record
  std::int32_t lap_number = 0;
};

/// end_time - start_time, in seconds.
double span_duration(const LapSpan& span);
/// A lap of more than 10 s and less than 600 s (both strict).
bool span_is_valid(const LapSpan& span);
/// The duration in whole milliseconds, truncated and clamped to 0..4294967295 (NaN gives 0).
std::uint32_t span_lap_time_ms(const LapSpan& span);
std::uint64_t span_record_count(const LapSpan& span);

/// Finds lap boundaries in records fed one at a time, in file order; knows nothing of files.
class LapBoundaryDetector {
 public:
  /// Takes the values of record `index` (0, 1, 2, ...) and returns the span it closes, if any:
  /// the record then begins the next span.
  std::optional<LapSpan> feed(std::uint64_t index, double session_time, std::int32_t lap,
                              float lap_dist_pct);
  /// The lap still running after the last record fed, ending at end_record, unless it is the
  /// lap of the span closed last (or nothing was fed).
  std::optional<LapSpan> running_lap(std::uint64_t end_record) const;
  /// Where the span that the last record fed belongs to started.
  double current_start_time() const { return start_time_; }

 private:
  std::int32_t prev_lap_ = -1;  // the last record's lap; -1 before the first record
  float prev_pct_ = 0.0f;
  double prev_time_ = 0.0;
  double start_time_ = 0.0;
  std::uint64_t start_record_ = 0;
  std::optional<std::int32_t> closed_lap_;  // lap number of the span closed last
};

/// The three channels that decide lap boundaries, and whether SessionTime is read as the eight
/// bytes as they are or only from a channel declared double.
struct LapBoundaryChannels {
  ChannelHandle session_time;
  ChannelHandle lap;
  ChannelHandle lap_dist_pct;
  bool session_time_raw = false;
};

/// The record count a pass over the records reads: record_count, or without limit when it is
/// negative (the pass then ends at the end of the file).
std::uint64_t record_limit(const IbtFile& file);

/// The records a pass over the whole recording reads: none for a record count of 0; one when
/// records have zero bytes (they are all alike, so the spans are the same as after 2^31 of them);
/// otherwise record_limit. A negative count with zero-byte records would never reach the end of
/// the file, so it is the UnexpectedEof error of a file that is too short.
Result<std::uint64_t> record_pass_reads(const IbtFile& file);

/// Reads the records from the reader's position (record 0) and returns the spans in file order.
/// With close_running_lap, the lap still running at the end becomes a span as well.
Result<std::vector<LapSpan>> detect_lap_spans(IbtFile& file, const LapBoundaryChannels& channels,
                                              bool close_running_lap);

}  // namespace telemetry
