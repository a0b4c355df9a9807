#pragma once
// Cuts a recording into laps: one pass over the records that closes a span wherever the lap
// counter changes or the lap distance wraps past the line.

#include <cstdint>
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

/// The three channels the pass reads and how SessionTime is read (sesscan requires a declared
/// double; runpick takes the eight bytes as they are).
struct LapChannels {
  ChannelHandle session_time;
  ChannelHandle lap;
  ChannelHandle lap_dist_pct;
  bool session_time_raw = false;
};

/// Reads record_count records from the reader's position (record 0) and returns the spans in
/// file order. With close_running_lap, the lap still running at the end becomes a span as well.
Result<std::vector<LapSpan>> detect_lap_spans(IbtFile& file, const LapChannels& channels,
                                              bool close_running_lap);

}  // namespace telemetry
