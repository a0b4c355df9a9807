// SPDX-License-Identifier: MIT
#pragma once
// Braking zones of one lap: stretches in which the driver brakes, each described by where it lies
// on the lap, how hard and how long the driver braked, the point of fastest rotation (mrp), the
// peak accelerations, the ABS/TC share and the gears.

#include <cstdint>
#include <span>
#include <vector>

#include "sesscan/sample_fields.h"

namespace sesscan {

/// Each field is named like its JSON key. DistPct values are fractions of the lap (0 to 1).
struct BrakingZone {
  std::uint32_t zoneNumber = 0;  // position among all merged runs, discarded ones included
  float startDistPct = 0.0f;
  float endDistPct = 0.0f;
  float maxBrake = 0.0f;
  float peakBrakeDistPct = 0.0f;
  float entrySpeed = 0.0f;
  float minSpeed = 0.0f;
  float exitSpeed = 0.0f;
  float duration = 0.0f;  // seconds
  float initialBrakeDistPct = 0.0f;
  float trailBrakeDistPct = 0.0f;
  float avgInitialBrake = 0.0f;
  float avgTrailBrake = 0.0f;
  float mrpDistPct = 0.0f;
  float mrpYawRate = 0.0f;  // largest |yaw_rate| of the zone
  float mrpSpeed = 0.0f;
  float mrpBrake = 0.0f;
  float mrpThrottle = 0.0f;
  float decelRateAvg = 0.0f;   // speed units per second
  float decelRatePeak = 0.0f;  // largest |long_accel|, not divided by g
  float peakLatG = 0.0f;
  float peakLongG = 0.0f;
  float absActivationPct = 0.0f;
  float tcActivationPct = 0.0f;
  float steeringAtMrp = 0.0f;
  float peakSteering = 0.0f;
  std::int8_t gearAtEntry = 0;  // low 8 bits of the gear
  std::int8_t gearAtExit = 0;
  std::uint8_t gearChanges = 0;  // wraps after 255
};

/// The zones of a lap in lap order (ascending zoneNumber). Any length of input, including 0.
std::vector<BrakingZone> detect_braking_zones(std::span<const RecordValues> samples);

}  // namespace sesscan
