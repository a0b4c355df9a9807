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

Result<std::vector<LapSpan>> detect_lap_spans(IbtFile& file, const LapChannels& channels,
                                              bool close_running_lap) {
  std::vector<LapSpan> spans;
  if (file.record_count == 0) return spans;
  // A negative record count reads until the file ends; with records of zero bytes that would
  // never happen, so such a recording ends as a file that is too short.
  if (file.record_count < 0 && file.record_length == 0) return Failure(unexpected_eof());

  std::int32_t prev_lap = -1;
  float prev_pct = 0.0f;
  double cur_start_time = 0.0;
  std::uint64_t cur_start_record = 0;
  double last_time = 0.0;
  std::int32_t last_lap = 0;

  const std::uint64_t limit =
      file.record_count < 0 ? UINT64_MAX : static_cast<std::uint64_t>(file.record_count);
  // Records of zero bytes are all alike, so after the first one the pass could only count: it
  // stops there (the spans are the same) instead of running through 2^31 empty records.
  const std::uint64_t reads = file.record_length == 0 ? 1 : limit;
  for (std::uint64_t i = 0; i < reads; ++i) {
    IBT_TRY(read_record(file));
    const RecordBytes record(file.record);
    const double t = channels.session_time_raw ? read_f64_raw(record, channels.session_time)
                                               : read_f64(record, channels.session_time);
    const std::int32_t lap = read_i32(record, channels.lap);
    const float pct = read_f32(record, channels.lap_dist_pct);

    const bool boundary = (prev_lap >= 0 && lap != prev_lap) || (pct < 0.1f && prev_pct > 0.9f);
    if (boundary) {
      if (prev_lap >= 0) spans.push_back(LapSpan{cur_start_time, t, cur_start_record, i, prev_lap});
      cur_start_time = t;
      cur_start_record = i;
    }
    prev_lap = lap;
    prev_pct = pct;
    last_time = t;
    last_lap = lap;
  }

  if (close_running_lap && last_lap >= 0 &&
      (spans.empty() || spans.back().lap_number != last_lap)) {
    spans.push_back(LapSpan{cur_start_time, last_time, cur_start_record, limit, last_lap});
  }
  return spans;
}

}  // namespace telemetry
