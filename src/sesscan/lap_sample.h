#pragma once
// The typed, unrounded copy of one record of a valid lap, read by the per-lap analyses.

#include <array>
#include <cstdint>
#include <vector>

namespace sesscan {

struct LapSample {
  std::uint32_t time_ms = 0;  // since the span's start time, rounded
  float speed = 0.0f;
  float lap_dist_pct = 0.0f;
  float brake = 0.0f;
  float throttle = 0.0f;
  std::int32_t gear = 0;
  float rpm = 0.0f;
  float steering = 0.0f;
  float lat_accel = 0.0f;
  float long_accel = 0.0f;
  double lat = 0.0;
  double lon = 0.0;
  float yaw_rate = 0.0f;
  float yaw = 0.0f;
  float clutch = 0.0f;
  float pitch = 0.0f;
  float roll = 0.0f;
  float vert_accel = 0.0f;
  bool abs_active = false;
  bool tc_active = false;
  std::int32_t drs_status = 0;
  float fuel_level = 0.0f;
  std::array<float, 4> tire_temp{};  // LF, RF, LR, RR
  std::array<float, 4> tire_wear{};  // LF, RF, LR, RR
};

using LapSamples = std::vector<LapSample>;

}  // namespace sesscan
