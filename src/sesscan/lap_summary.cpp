// SPDX-License-Identifier: MIT
#include "sesscan/lap_summary.h"

#include <cmath>

#include "telemetry/gravity.h"

namespace sesscan {

namespace {

using ibt::kGravity;

// A value replaces the running maximum only when strictly larger, so NaN never does.
void keep_max(float& m, float x) {
  if (x > m) m = x;
}

}  // namespace

LapSummary summarize_lap(std::span<const RecordValues> samples) {
  LapSummary r;
  // The early return keeps the division by samples.size() below from dividing by zero.
  if (samples.empty()) return r;

  float sum = 0.0f;
  float max_lat = 0.0f;
  float max_long = 0.0f;
  for (const RecordValues& s : samples) {
    sum += s.speed;
    // The peaks start at 0, so a lap with only negative or NaN values reports 0.
    keep_max(r.maxSpeed, s.speed);
    keep_max(r.maxRpm, s.rpm);
    keep_max(r.maxBrake, s.brake);
    keep_max(r.maxThrottle, s.throttle);
    // Accelerations compare by magnitude, so either direction of cornering or braking counts.
    keep_max(max_lat, std::fabs(s.lat_accel));
    keep_max(max_long, std::fabs(s.long_accel));
  }

  // Speeds 10, 20 and 30 give 60 / 3 = 20.
  r.avgSpeed = sum / static_cast<float>(samples.size());
  r.maxLatG = max_lat / kGravity;
  r.maxLongG = max_long / kGravity;
  r.startFuel = samples.front().fuel_level;
  r.endFuel = samples.back().fuel_level;
  const float used = r.startFuel - r.endFuel;
  // A fuel level that rose over the lap gives 0, not a negative use.
  r.fuelUsed = used > 0.0f ? used : 0.0f;
  r.sampleCount = samples.size();
  return r;
}

}  // namespace sesscan
