// SPDX-License-Identifier: MIT
#include "sesscan/braking_zones.h"

#include <cmath>
#include <cstddef>
#include <limits>
#include <utility>

#include "telemetry/gravity.h"

namespace sesscan {

namespace {

constexpr float kBrakingThreshold = 0.05f;  // a sample brakes at or above this
constexpr float kReleaseThreshold = 0.3f;   // the initial phase ends below this
using ibt::kGravity;
constexpr std::size_t kMergeGap = 30;        // runs starting within last + 30 are merged
constexpr std::size_t kMinZoneSamples = 12;  // shorter merged runs are discarded

bool is_braking(const RecordValues& s) {
  return s.brake >= kBrakingThreshold;
}

/// Describes the zone of samples[first..last] (both inclusive, both braking).
BrakingZone describe_zone(std::span<const RecordValues> samples, std::size_t first,
                          std::size_t last, std::uint32_t number) {
  // Strict comparisons: on ties the earlier sample wins, and NaN never wins.
  float max_brake = 0.0f;
  std::size_t peak = first;
  float brake_before_peak = -0.0f;  // sum of brake over [first, peak)
  float running_brake = -0.0f;
  float min_speed = std::numeric_limits<float>::max();
  float max_yaw_rate = 0.0f;
  std::size_t mrp = first;
  float max_lat = 0.0f;
  float max_long = 0.0f;
  float max_steering = 0.0f;
  std::size_t abs_count = 0;
  std::size_t tc_count = 0;
  std::uint8_t gear_changes = 0;
  std::int32_t prev_gear = samples[first].gear;

  for (std::size_t i = first; i <= last; ++i) {
    const RecordValues& s = samples[i];
    if (s.brake > max_brake) {
      max_brake = s.brake;
      peak = i;
      brake_before_peak = running_brake;
    }
    running_brake += s.brake;
    if (s.speed < min_speed) min_speed = s.speed;
    const float yaw_rate = std::fabs(s.yaw_rate);
    if (yaw_rate > max_yaw_rate) {
      max_yaw_rate = yaw_rate;
      mrp = i;
    }
    const float lat = std::fabs(s.lat_accel);
    if (lat > max_lat) max_lat = lat;
    const float lon = std::fabs(s.long_accel);
    if (lon > max_long) max_long = lon;
    const float steering = std::fabs(s.steering);
    if (steering > max_steering) max_steering = steering;
    if (s.abs_active) ++abs_count;
    if (s.tc_active) ++tc_count;
    if (s.gear != prev_gear) gear_changes = static_cast<std::uint8_t>(gear_changes + 1);
    prev_gear = s.gear;
  }

  // The release sample: the first at or after the peak whose brake drops below the threshold.
  std::size_t release = peak;
  for (std::size_t i = peak; i <= last; ++i) {
    if (samples[i].brake < kReleaseThreshold) {
      release = i;
      break;
    }
  }
  // Both sums run in sample order from -0; the initial one continues the sum up to the peak.
  float initial_sum = brake_before_peak;
  for (std::size_t i = peak; i <= release; ++i) initial_sum += samples[i].brake;
  float trail_sum = -0.0f;
  for (std::size_t i = release + 1; i <= last; ++i) trail_sum += samples[i].brake;
  const std::size_t initial_count = release - first + 1;
  const std::size_t trail_count = last - release;

  const RecordValues& f = samples[first];
  const RecordValues& l = samples[last];
  const RecordValues& r = samples[release];
  const RecordValues& m = samples[mrp];
  const auto zone_count = static_cast<float>(last - first + 1);

  BrakingZone z;
  z.zoneNumber = number;
  z.startDistPct = f.lap_dist_pct;
  z.endDistPct = l.lap_dist_pct;
  z.maxBrake = max_brake;
  z.peakBrakeDistPct = samples[peak].lap_dist_pct;
  z.entrySpeed = f.speed;
  z.minSpeed = min_speed;
  z.exitSpeed = l.speed;
  z.duration = static_cast<float>(static_cast<std::uint32_t>(l.time_ms - f.time_ms)) / 1000.0f;
  z.initialBrakeDistPct = r.lap_dist_pct - f.lap_dist_pct;
  z.trailBrakeDistPct = l.lap_dist_pct - r.lap_dist_pct;
  z.avgInitialBrake = initial_sum / static_cast<float>(initial_count);
  z.avgTrailBrake = trail_count >= 1 ? trail_sum / static_cast<float>(trail_count) : 0.0f;
  z.mrpDistPct = m.lap_dist_pct;
  z.mrpYawRate = max_yaw_rate;
  z.mrpSpeed = m.speed;
  z.mrpBrake = m.brake;
  z.mrpThrottle = m.throttle;
  z.decelRateAvg = z.duration > 0.0f ? (z.entrySpeed - z.minSpeed) / z.duration : 0.0f;
  z.decelRatePeak = max_long;
  z.peakLatG = max_lat / kGravity;
  z.peakLongG = max_long / kGravity;
  z.absActivationPct = (static_cast<float>(abs_count) / zone_count) * 100.0f;
  z.tcActivationPct = (static_cast<float>(tc_count) / zone_count) * 100.0f;
  z.steeringAtMrp = m.steering;
  z.peakSteering = max_steering;
  z.gearAtEntry = static_cast<std::int8_t>(f.gear);  // keeps the low 8 bits
  z.gearAtExit = static_cast<std::int8_t>(l.gear);
  z.gearChanges = gear_changes;
  return z;
}

}  // namespace

std::vector<BrakingZone> detect_braking_zones(std::span<const RecordValues> samples) {
  std::vector<BrakingZone> zones;
  const std::size_t n = samples.size();
  if (n == 0) return zones;
  // Two zones lie more than the merge gap apart, so this many zones fit into the lap at most.
  zones.reserve((n + kMergeGap) / (kMinZoneSamples + kMergeGap));

  // Runs of braking samples are merged as they close; a merged run is numbered (discarded ones
  // included) and turned into a zone once the next run starts too far away, or the lap ends.
  std::uint32_t counter = 0;
  bool have_merged = false;
  std::size_t merged_first = 0;
  std::size_t merged_last = 0;
  auto finish_merged = [&] {
    ++counter;
    if (merged_last - merged_first + 1 >= kMinZoneSamples) {
      zones.push_back(describe_zone(samples, merged_first, merged_last, counter));
    }
  };
  auto add_run = [&](std::size_t first, std::size_t last) {
    if (have_merged && first <= merged_last + kMergeGap) {
      merged_last = last;
      return;
    }
    if (have_merged) finish_merged();
    merged_first = first;
    merged_last = last;
    have_merged = true;
  };

  bool run_open = false;
  std::size_t run_first = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (is_braking(samples[i])) {
      if (!run_open) {
        run_first = i;
        run_open = true;
      }
    } else if (run_open) {
      add_run(run_first, i - 1);
      run_open = false;
    }
  }
  if (run_open) add_run(run_first, n - 1);
  if (have_merged) finish_merged();
  return zones;
}

}  // namespace sesscan
