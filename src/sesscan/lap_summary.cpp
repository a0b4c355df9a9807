// SPDX-License-Identifier: MIT
#include "sesscan/lap_summary.h"

#include <cmath>

#include "telemetry/ibt_layout.h"

namespace sesscan {

namespace {

using telemetry::kGravity;

// A value replaces the running maximum only when strictly larger, so NaN never does.
void keep_max(float& m, float x) {
  if (x > m) m = x;
}

}  // namespace

LapSummary summarize_lap(std::span<const RecordValues> samples) {
  LapSummary r;
  if (samples.empty()) return r;

  float sum = 0.0f;
  float max_lat = 0.0f;
  float max_long = 0.0f;
  for (const RecordValues& s : samples) {
    sum += s.speed;
    keep_max(r.maxSpeed, s.speed);
    keep_max(r.maxRpm, s.rpm);
    keep_max(r.maxBrake, s.brake);
    keep_max(r.maxThrottle, s.throttle);
    keep_max(max_lat, std::fabs(s.lat_accel));
    keep_max(max_long, std::fabs(s.long_accel));
  }

  r.avgSpeed = sum / static_cast<float>(samples.size());
  r.maxLatG = max_lat / kGravity;
  r.maxLongG = max_long / kGravity;
  r.startFuel = samples.front().fuel_level;
  r.endFuel = samples.back().fuel_level;
  const float used = r.startFuel - r.endFuel;
  r.fuelUsed = used > 0.0f ? used : 0.0f;
  r.sampleCount = samples.size();
  return r;
}

telemetry::JsonValue summary_json(const LapSummary& summary) {
  using telemetry::JsonValue;
  JsonValue o = JsonValue::object();
  o.set("avgSpeed", JsonValue::f32(summary.avgSpeed));
  o.set("maxSpeed", JsonValue::f32(summary.maxSpeed));
  o.set("maxRpm", JsonValue::f32(summary.maxRpm));
  o.set("maxBrake", JsonValue::f32(summary.maxBrake));
  o.set("maxThrottle", JsonValue::f32(summary.maxThrottle));
  o.set("maxLatG", JsonValue::f32(summary.maxLatG));
  o.set("maxLongG", JsonValue::f32(summary.maxLongG));
  o.set("fuelUsed", JsonValue::f32(summary.fuelUsed));
  o.set("sampleCount", JsonValue::uint(summary.sampleCount));
  o.set("startFuel", JsonValue::f32(summary.startFuel));
  o.set("endFuel", JsonValue::f32(summary.endFuel));
  return o;
}

}  // namespace sesscan
