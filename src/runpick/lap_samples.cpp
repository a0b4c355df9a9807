#include "runpick/lap_samples.h"

#include <cmath>

#include "telemetry/numeric.h"

namespace runpick {

using telemetry::saturate_cast;

std::int16_t scaled_i16(float value, float scale) {
  return saturate_cast<std::int16_t>(std::roundf(value * scale));
}

LapSample encode_sample(const RecordValues& v, double start_time) {
  LapSample s;
  s.ts = telemetry::saturate_u32((v.session_time - start_time) * 1000.0);
  s.s = std::roundf(v.speed * 100.0f) / 100.0f;
  s.d = scaled_i16(v.lap_dist_pct, 10000.0f);
  s.b = scaled_i16(v.brake, 1000.0f);
  s.th = scaled_i16(v.throttle, 1000.0f);
  s.g = v.gear;
  s.r = scaled_i16(v.rpm, 1.0f);
  s.st = scaled_i16(v.steering, 100.0f);
  s.la = scaled_i16(v.lat_accel, 100.0f);
  s.lo = scaled_i16(v.long_accel, 100.0f);
  s.yr = scaled_i16(v.yaw_rate, 100.0f);
  s.gps = is_gps_record(v.lat, v.lon);
  if (s.gps) {
    s.lt = saturate_cast<std::int32_t>(std::round(v.lat * 100000.0));
    s.ln = saturate_cast<std::int32_t>(std::round(v.lon * 100000.0));
  }
  return s;
}

PedalState classify_pedals(float brake, float throttle) {
  if (brake > 0.1f) return PedalState::Braking;
  if (throttle > 0.1f) return PedalState::Throttle;
  return PedalState::Coasting;
}

void LapStats::add(const RecordValues& v) {
  // A comparison with NaN is false, so a NaN value keeps the old maximum.
  speed_sum += v.speed;
  if (v.speed > max_speed) max_speed = v.speed;
  if (v.rpm > max_rpm) max_rpm = v.rpm;
  if (std::fabs(v.lat_accel) > max_abs_lat_accel) max_abs_lat_accel = std::fabs(v.lat_accel);
  if (std::fabs(v.long_accel) > max_abs_long_accel) max_abs_long_accel = std::fabs(v.long_accel);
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

float two_decimals(float value) {
  return std::roundf(value * 100.0f) / 100.0f;
}

std::int32_t percent(std::uint32_t count, float n) {
  return telemetry::round_to_i32(static_cast<float>(count) / n * 100.0f);
}

}  // namespace

LapSummary summarize_lap(const LapStats& stats, std::uint64_t record_count) {
  const float n = static_cast<float>(record_count);
  LapSummary s;
  s.max_speed = two_decimals(stats.max_speed);
  s.avg_speed = two_decimals(stats.speed_sum / n);
  s.max_rpm = telemetry::round_to_i32(stats.max_rpm);
  s.max_lat_g = two_decimals(stats.max_abs_lat_accel / 9.81f);
  s.max_long_g = two_decimals(stats.max_abs_long_accel / 9.81f);
  s.throttle_pct = percent(stats.throttle_count, n);
  s.brake_pct = percent(stats.brake_count, n);
  s.coast_pct = percent(stats.coast_count, n);
  return s;
}

}  // namespace runpick
