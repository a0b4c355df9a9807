// SPDX-License-Identifier: MIT
#pragma once
// Cuts a recording into laps: a span closes wherever the lap counter changes or the lap
// distance wraps past the line. detect_lap_spans gives the spans of the whole recording;
// pass_laps hands each lap's records to a client as the lap closes, in one pass over the file.
//
//   ibt::LapBoundaryChannels channels;
//   channels.session_time = *ibt::resolve_channel(*file, "SessionTime", ibt::ChannelRead::F64);
//   channels.lap = *ibt::resolve_channel(*file, "Lap", ibt::ChannelRead::I32);
//   channels.lap_dist_pct = *ibt::resolve_channel(*file, "LapDistPct", ibt::ChannelRead::F32);
//   auto spans = ibt::detect_lap_spans(*file, channels, true);  // (check each Result)
//   for (const ibt::LapSpan& span : *spans) {
//     if (ibt::span_is_valid(span)) use(span.lap_number, ibt::span_duration(span));
//   }

#include <cstdint>
#include <optional>
#include <vector>

#include "ibt/ibt_file.h"
#include "ibt/result.h"

namespace ibt {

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
  [[nodiscard]] std::optional<LapSpan> running_lap(std::uint64_t end_record) const;
  /// Where the span that the last record fed belongs to started.
  [[nodiscard]] double current_start_time() const { return start_time_; }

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

// ---- The lap pass ---------------------------------------------------------------------------

/// What a lap pass hands its client: the records of the running span as they are read, and each
/// span as it closes. A client that wants the records of a span analyses them when it closes.
class LapPassClient {
 public:
  virtual ~LapPassClient() = default;
  /// Whether the records of this closed span are wanted (then they were all given to keep(), in
  /// file order, since the last drop_kept(), by the time lap() is called).
  virtual bool wants_records(const LapSpan& span) = 0;
  /// A record of the span that started at span_start_time (seconds), in file order.
  virtual void keep(RecordBytes record, double span_start_time) = 0;
  /// Forgets every record kept.
  virtual void drop_kept() = 0;
  /// A span closed, in file order.
  virtual Result<void> lap(const LapSpan& span) = 0;
};

/// How many records of the running span a lap pass keeps in memory at most. A longer span (it
/// cannot be a valid lap at 60 records per second) is dropped from memory and, should its records
/// be wanted after all, read again from the file when it closes.
inline constexpr std::uint64_t kMaxKeptRecords = 1 << 16;

struct LapPassOptions {
  /// The lap still running after the last record becomes a span as well.
  bool close_running_lap = false;
  /// Records kept of the running span at most (0: the client keeps no records).
  std::uint64_t max_kept_records = kMaxKeptRecords;
};

/// Reads every record of the recording once, from record 0, cuts them into laps and hands them
/// to the client. The one pass over the records of a recording: it owns the reading, the lap
/// boundaries, and the second reading of a span too long to keep.
Result<void> pass_laps(IbtFile& file, const LapBoundaryChannels& channels,
                       const LapPassOptions& options, LapPassClient& client);

/// The spans of the whole recording in file order. With close_running_lap, the lap still
/// running at the end becomes a span as well.
Result<std::vector<LapSpan>> detect_lap_spans(IbtFile& file, const LapBoundaryChannels& channels,
                                              bool close_running_lap);

}  // namespace ibt
