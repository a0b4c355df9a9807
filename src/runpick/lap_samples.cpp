// SPDX-License-Identifier: MIT
#include "runpick/lap_samples.h"

#include <cmath>

#include "ibt/ibt_layout.h"
#include "telemetry/document_forms.h"
#include "telemetry/gravity.h"
#include "telemetry/numeric.h"
#include "telemetry/sample_table.h"

namespace runpick {

ibt::Result<SampleChannels> resolve_sample_channels(const ibt::IbtFile& file) {
  return ibt::resolve_channels(file, kChannels);
}

RecordValues read_record_values(ibt::RecordBytes record, const SampleChannels& channels) {
  return ibt::decode_record<kChannels, RecordValues>(record, channels);
}

// v is taken by value so that time_ms can be filled in before the fields are encoded; encoding
// first would leave the time out of the row.
SampleRow encode_row(RecordValues v, double start_time) {
  // "ts" is a copy of time_ms.
  v.time_ms = ibt::lap_document_time_ms(v.session_time, start_time);
  SampleRow row = ibt::encode_row<kFields, SampleRow>(v);
  // The GPS flag comes from the record's coordinates, and run.cpp uses it to decide which records
  // widen the GPS bounds.
  if (ibt::is_gps_record(v.lat, v.lon)) row.present |= SampleRow::kGps;
  return row;
}

// Brake wins: a record with both pedals above 0.1 counts as braking. Exactly 0.1 counts as not
// pressed, and NaN on both pedals gives coasting.
PedalState classify_pedals(float brake, float throttle) {
  if (brake > 0.1f) return PedalState::Braking;
  if (throttle > 0.1f) return PedalState::Throttle;
  return PedalState::Coasting;
}

void LapTotals::add(const RecordValues& v) {
  // A comparison with NaN is false, so a NaN value keeps the old maximum.
  speed_sum += v.speed;
  if (v.speed > max_speed) max_speed = v.speed;
  if (v.rpm > max_rpm) max_rpm = v.rpm;
  if (std::fabs(v.lat_accel) > max_abs_lat_accel) max_abs_lat_accel = std::fabs(v.lat_accel);
  if (std::fabs(v.long_accel) > max_abs_long_accel) max_abs_long_accel = std::fabs(v.long_accel);
  // Each record lands in exactly one pedal count, so the three counts sum to the number of add
  // calls.
  switch (classify_pedals(v.brake, v.throttle)) {
    case PedalState::Braking:
      ++brake_count;
      break;
    case PedalState::Throttle:
      ++throttle_count;
      break;
    case PedalState::Coasting:
      ++coast_count;
      break;
  }
}

namespace {

// The share is rounded on its own; for example 45 of 60 records gives 45 / 60 * 100 = 75.
std::int32_t percent(std::uint32_t count, float n) {
  return ibt::round_to_i32(static_cast<float>(count) / n * 100.0f);
}

}  // namespace

// n is the record count as a float, and the average is speed_sum / n, e.g. a sum of 3000 over 60
// records gives 50.0. The three percentages are rounded separately, so they need not sum to 100:
// one record of each kind in three gives 33 + 33 + 33 = 99.
LapSummary summarize_lap(const LapTotals& stats, std::uint64_t record_count) {
  const auto n = static_cast<float>(record_count);
  LapSummary s;
  s.max_speed = ibt::round_to_hundredths(stats.max_speed);
  s.avg_speed = ibt::round_to_hundredths(stats.speed_sum / n);
  s.max_rpm = ibt::round_to_i32(stats.max_rpm);
  s.max_lat_g = ibt::round_to_hundredths(stats.max_abs_lat_accel / ibt::kGravity);
  s.max_long_g = ibt::round_to_hundredths(stats.max_abs_long_accel / ibt::kGravity);
  s.throttle_pct = percent(stats.throttle_count, n);
  s.brake_pct = percent(stats.brake_count, n);
  s.coast_pct = percent(stats.coast_count, n);
  return s;
}

}  // namespace runpick
