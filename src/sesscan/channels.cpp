/*
 * Resolves the 31 channels sesscan reads into the handles of SessionChannels, each with the read
 * its table entry names. Entries are looked up one by one in table order, so the first channel
 * that cannot be resolved decides the error and no later one is tried. On success every handle has
 * been set, and the filled struct is returned by value.
 */
#include "sesscan/channels.h"

namespace sesscan {

using telemetry::ChannelHandle;
using telemetry::ChannelRead;

telemetry::Result<SessionChannels> resolve_session_channels(const telemetry::IbtFile& file) {
  SessionChannels c;
  // Each entry points at a member of the local c, so the table is only valid while c lives, that
  // is, within this call.
  struct Entry {
    const char* name;
    ChannelRead read;
    ChannelHandle* handle;
  };
  const Entry entries[] = {
      {"SessionTime", ChannelRead::F64, &c.session_time},
      {"Lap", ChannelRead::I32, &c.lap},
      {"LapDistPct", ChannelRead::F32, &c.lap_dist_pct},
      {"Brake", ChannelRead::F32, &c.brake},
      {"Throttle", ChannelRead::F32, &c.throttle},
      {"Speed", ChannelRead::F32, &c.speed},
      {"Gear", ChannelRead::I32, &c.gear},
      {"RPM", ChannelRead::F32, &c.rpm},
      {"SteeringWheelAngle", ChannelRead::F32, &c.steering},
      {"LatAccel", ChannelRead::F32, &c.lat_accel},
      {"LongAccel", ChannelRead::F32, &c.long_accel},
      {"Lat", ChannelRead::F64, &c.lat},
      {"Lon", ChannelRead::F64, &c.lon},
      {"YawRate", ChannelRead::F32, &c.yaw_rate},
      {"Yaw", ChannelRead::F32, &c.yaw},
      {"Clutch", ChannelRead::F32, &c.clutch},
      {"Pitch", ChannelRead::F32, &c.pitch},
      {"Roll", ChannelRead::F32, &c.roll},
      {"VertAccel", ChannelRead::F32, &c.vert_accel},
      {"BrakeABSactive", ChannelRead::Bool, &c.abs_active},
      {"dcTractionControl", ChannelRead::Bool, &c.tc_active},
      {"FuelLevel", ChannelRead::F32, &c.fuel_level},
      {"LFtempCM", ChannelRead::F32, &c.tire_temp[0]},
      {"RFtempCM", ChannelRead::F32, &c.tire_temp[1]},
      {"LRtempCM", ChannelRead::F32, &c.tire_temp[2]},
      {"RRtempCM", ChannelRead::F32, &c.tire_temp[3]},
      {"LFwearM", ChannelRead::F32, &c.tire_wear[0]},
      {"RFwearM", ChannelRead::F32, &c.tire_wear[1]},
      {"LRwearM", ChannelRead::F32, &c.tire_wear[2]},
      {"RRwearM", ChannelRead::F32, &c.tire_wear[3]},
      {"DRS_Status", ChannelRead::I32, &c.drs_status},
  };
  // Table order is lookup order; moving an entry changes which error a recording with several
  // unusable channels reports.
  for (const Entry& e : entries) {
    auto handle = telemetry::resolve_channel(file, e.name, e.read);
    // A failed lookup returns its error at once; the partly filled c is discarded.
    if (!handle) return telemetry::Failure(std::move(handle).error());
    *e.handle = *handle;
  }
  return c;
}

}  // namespace sesscan
