// SPDX-License-Identifier: MIT
#pragma once
// The summary of one lap: average and peak values of speed, engine speed, pedals and
// accelerations, and the fuel used.

#include <cstdint>
#include <span>

#include "sesscan/sample_fields.h"

namespace sesscan {

struct LapSummary {
  float avgSpeed = 0.0f;
  float maxSpeed = 0.0f;     // at least 0
  float maxRpm = 0.0f;       // at least 0
  float maxBrake = 0.0f;     // at least 0
  float maxThrottle = 0.0f;  // at least 0
  float maxLatG = 0.0f;      // largest |lat_accel| / 9.81
  float maxLongG = 0.0f;     // largest |long_accel| / 9.81
  float fuelUsed = 0.0f;     // startFuel - endFuel when positive, else 0
  std::uint64_t sampleCount = 0;
  float startFuel = 0.0f;  // fuel_level of the first sample
  float endFuel = 0.0f;    // fuel_level of the last sample
};

/// One pass in 32-bit arithmetic. An empty lap gives all zeros.
LapSummary summarize_lap(std::span<const RecordValues> samples);

}  // namespace sesscan
