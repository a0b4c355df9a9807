#pragma once
// The 31 channels sesscan reads, each resolved once per run.

#include "telemetry/ibt_file.h"
#include "telemetry/result.h"

namespace sesscan {

struct SessionChannels {
  telemetry::ChannelHandle session_time, lap, lap_dist_pct, brake, throttle, speed, gear, rpm,
      steering, lat_accel, long_accel, lat, lon, yaw_rate, yaw, clutch, pitch, roll, vert_accel,
      abs_active, tc_active, fuel_level;
  telemetry::ChannelHandle tire_temp[4];  // LF, RF, LR, RR
  telemetry::ChannelHandle tire_wear[4];  // LF, RF, LR, RR
  telemetry::ChannelHandle drs_status;
};

/// Looks the channels up in their fixed order; the first channel that does not fit in a record
/// ends the run.
telemetry::Result<SessionChannels> resolve_session_channels(const telemetry::IbtFile& file);

}  // namespace sesscan
