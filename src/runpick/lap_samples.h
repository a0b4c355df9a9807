#pragma once
// One compact sample per record of the extracted lap, and the running statistics behind the
// lap's summary.

#include <cstdint>

#include "runpick/channels.h"

namespace runpick {

/// The encoded members of one sample object. "x"/"y" are filled in once the whole lap's path is
/// known; "lt"/"ln" exist only on GPS records.
struct LapSample {
  std::uint32_t ts = 0;  // milliseconds since the lap's start, truncated
  float s = 0.0f;        // speed rounded to two decimals
  std::int32_t lt = 0;   // Lat x 100000
  std::int32_t ln = 0;   // Lon x 100000
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int16_t d = 0;   // LapDistPct x 10000
  std::int16_t b = 0;   // Brake x 1000
  std::int16_t th = 0;  // Throttle x 1000
  std::int16_t r = 0;   // RPM
  std::int16_t st = 0;  // SteeringWheelAngle x 100
  std::int16_t la = 0;  // LatAccel x 100
  std::int16_t lo = 0;  // LongAccel x 100
  std::int16_t yr = 0;  // YawRate x 100
  std::int8_t g = 0;
  bool gps = false;
  bool has_position = false;
};

/// Both coordinates present: neither is 0.0 (NaN counts as present).
inline bool is_gps_record(double lat, double lon) {
  return lat != 0.0 && lon != 0.0;
}

/// roundf(value x scale) saturated to 16 bits; scale is a 32-bit constant.
std::int16_t scaled_i16(float value, float scale);

/// The sample of one record; start_time is the lap's start in seconds.
LapSample encode_sample(const RecordValues& v, double start_time);

enum class PedalState { Braking, Throttle, Coasting };

/// Braking when Brake > 0.1, else throttle when Throttle > 0.1, else coasting.
PedalState classify_pedals(float brake, float throttle);

/// Running statistics over the lap's records, updated once per record.
struct LapStats {
  float speed_sum = 0.0f;
  float max_speed = 0.0f;
  float max_rpm = 0.0f;
  float max_abs_lat_accel = 0.0f;
  float max_abs_long_accel = 0.0f;
  std::uint32_t brake_count = 0;
  std::uint32_t throttle_count = 0;
  std::uint32_t coast_count = 0;

  void add(const RecordValues& v);
};

struct LapSummary {
  float avg_speed = 0.0f;
  float max_speed = 0.0f;
  float max_lat_g = 0.0f;
  float max_long_g = 0.0f;
  std::int32_t max_rpm = 0;
  std::int32_t throttle_pct = 0;
  std::int32_t brake_pct = 0;
  std::int32_t coast_pct = 0;
};

/// The summary of a lap of record_count records (floats to two decimals, whole percentages).
LapSummary summarize_lap(const LapStats& stats, std::uint64_t record_count);

}  // namespace runpick
