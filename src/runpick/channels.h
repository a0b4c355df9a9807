#pragma once
// The fifteen channels runpick reads and the values of one record.

#include <cstdint>

#include "telemetry/ibt_file.h"
#include "telemetry/result.h"

namespace runpick {

struct LapChannels {
  telemetry::ChannelHandle session_time, lap, lap_dist_pct, brake, throttle, speed, gear, rpm,
      steering, lat_accel, long_accel, yaw, yaw_rate, lat, lon;
};

/// Looks the channels up in their fixed order; the first channel that does not fit in a record
/// ends the run. Every read ignores the declared type.
telemetry::Result<LapChannels> resolve_lap_channels(const telemetry::IbtFile& file);

/// The channel values of one record; an absent channel reads 0.
struct RecordValues {
  double session_time = 0.0;
  std::int32_t lap = 0;
  float lap_dist_pct = 0.0f;
  float brake = 0.0f;
  float throttle = 0.0f;
  float speed = 0.0f;
  std::int8_t gear = 0;  // the first byte of the channel's value
  float rpm = 0.0f;
  float steering = 0.0f;
  float lat_accel = 0.0f;
  float long_accel = 0.0f;
  float yaw = 0.0f;
  float yaw_rate = 0.0f;
  double lat = 0.0;
  double lon = 0.0;
};

RecordValues read_record_values(telemetry::RecordBytes record, const LapChannels& channels);

}  // namespace runpick
