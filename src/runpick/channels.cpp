/*
 * Resolves the channels runpick reads into handles once, then decodes each record through those
 * handles. resolve_lap_channels must run first, because read_record_values reads only at the
 * handles stored in the LapChannels it was given. Session time and both coordinates use the F64Raw
 * read, Lap uses I32 and Gear uses I8; the rest are floats.
 */
#include "runpick/channels.h"

namespace runpick {

using telemetry::ChannelHandle;
using telemetry::ChannelRead;

telemetry::Result<LapChannels> resolve_lap_channels(const telemetry::IbtFile& file) {
  LapChannels c;
  // Each entry ties a channel name and its read kind to the LapChannels member that receives its
  // handle, so the lookups happen in the order of this table.
  struct Entry {
    const char* name;
    ChannelRead read;
    ChannelHandle* handle;
  };
  const Entry entries[] = {
      {"SessionTime", ChannelRead::F64Raw, &c.session_time},
      {"Lap", ChannelRead::I32, &c.lap},
      {"LapDistPct", ChannelRead::F32, &c.lap_dist_pct},
      {"Brake", ChannelRead::F32, &c.brake},
      {"Throttle", ChannelRead::F32, &c.throttle},
      {"Speed", ChannelRead::F32, &c.speed},
      {"Gear", ChannelRead::I8, &c.gear},
      {"RPM", ChannelRead::F32, &c.rpm},
      {"SteeringWheelAngle", ChannelRead::F32, &c.steering},
      {"LatAccel", ChannelRead::F32, &c.lat_accel},
      {"LongAccel", ChannelRead::F32, &c.long_accel},
      {"Yaw", ChannelRead::F32, &c.yaw},
      {"YawRate", ChannelRead::F32, &c.yaw_rate},
      {"Lat", ChannelRead::F64Raw, &c.lat},
      {"Lon", ChannelRead::F64Raw, &c.lon},
  };
  // The first failed lookup returns its error at once; the partly filled c is dropped with it, so
  // a caller never sees some handles set and others not.
  for (const Entry& e : entries) {
    auto handle = telemetry::resolve_channel(file, e.name, e.read);
    if (!handle) return telemetry::Failure(std::move(handle).error());
    *e.handle = *handle;
  }
  return c;
}

RecordValues read_record_values(telemetry::RecordBytes record, const LapChannels& c) {
  using namespace telemetry;
  RecordValues v;
  // Each value is read through the handle resolved for its own channel, so a handle swapped
  // between members would silently read another channel's bytes.
  v.session_time = read_f64_raw(record, c.session_time);
  v.lap = read_i32(record, c.lap);
  v.lap_dist_pct = read_f32(record, c.lap_dist_pct);
  v.brake = read_f32(record, c.brake);
  v.throttle = read_f32(record, c.throttle);
  v.speed = read_f32(record, c.speed);
  v.gear = read_i8(record, c.gear);
  v.rpm = read_f32(record, c.rpm);
  v.steering = read_f32(record, c.steering);
  v.lat_accel = read_f32(record, c.lat_accel);
  v.long_accel = read_f32(record, c.long_accel);
  v.yaw = read_f32(record, c.yaw);
  v.yaw_rate = read_f32(record, c.yaw_rate);
  v.lat = read_f64_raw(record, c.lat);
  v.lon = read_f64_raw(record, c.lon);
  return v;
}

}  // namespace runpick
