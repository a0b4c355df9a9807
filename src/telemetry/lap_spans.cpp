// SPDX-License-Identifier: MIT
#include "telemetry/lap_spans.h"

#include <cmath>

#include "telemetry/numeric.h"

namespace telemetry {

double span_duration(const LapSpan& span) {
  return span.end_time - span.start_time;
}

bool span_is_valid(const LapSpan& span) {
  const double d = span_duration(span);
  return d > 10.0 && d < 600.0;
}

std::uint32_t span_lap_time_ms(const LapSpan& span) {
  return saturate_u32(std::trunc(span_duration(span) * 1000.0));
}

std::uint64_t span_record_count(const LapSpan& span) {
  return span.end_record - span.start_record;
}

std::optional<LapSpan> LapBoundaryDetector::feed(std::uint64_t index, double session_time,
                                                 std::int32_t lap, float lap_dist_pct) {
  std::optional<LapSpan> closed;
  const bool boundary =
      (prev_lap_ >= 0 && lap != prev_lap_) || (lap_dist_pct < 0.1f && prev_pct_ > 0.9f);
  if (boundary) {
    if (prev_lap_ >= 0) {
      closed = LapSpan{start_time_, session_time, start_record_, index, prev_lap_};
      closed_lap_ = prev_lap_;
    }
    start_time_ = session_time;
    start_record_ = index;
  }
  prev_lap_ = lap;
  prev_pct_ = lap_dist_pct;
  prev_time_ = session_time;
  return closed;
}

std::optional<LapSpan> LapBoundaryDetector::running_lap(std::uint64_t end_record) const {
  // Nothing fed leaves prev_lap_ at -1, which is no lap.
  if (prev_lap_ < 0 || closed_lap_ == prev_lap_) return std::nullopt;
  return LapSpan{start_time_, prev_time_, start_record_, end_record, prev_lap_};
}

std::uint64_t record_limit(const IbtFile& file) {
  return file.record_count < 0 ? UINT64_MAX : static_cast<std::uint64_t>(file.record_count);
}

Result<std::uint64_t> record_pass_reads(const IbtFile& file) {
  if (file.record_count == 0) return std::uint64_t{0};
  if (file.record_length == 0) {
    if (file.record_count < 0) return Failure(unexpected_eof());
    return std::uint64_t{1};
  }
  return record_limit(file);
}

Result<std::vector<LapSpan>> detect_lap_spans(IbtFile& file, const LapBoundaryChannels& channels,
                                              bool close_running_lap) {
  std::vector<LapSpan> spans;
  auto pass_reads = record_pass_reads(file);
  if (!pass_reads) return Failure(std::move(pass_reads).error());
  const std::uint64_t reads = *pass_reads;
  const std::uint64_t limit = record_limit(file);
  LapBoundaryDetector detector;
  RecordStream records(file, reads);
  for (std::uint64_t i = 0; i < reads; ++i) {
    auto next = records.next();
    if (!next) return Failure(std::move(next).error());
    const RecordBytes record = *next;
    const double t = channels.session_time_raw ? read_f64_raw(record, channels.session_time)
                                               : read_f64(record, channels.session_time);
    if (auto span = detector.feed(i, t, read_i32(record, channels.lap),
                                  read_f32(record, channels.lap_dist_pct))) {
      spans.push_back(*span);
    }
  }
  if (close_running_lap) {
    if (auto span = detector.running_lap(limit)) spans.push_back(*span);
  }
  return spans;
}

}  // namespace telemetry
