// SPDX-License-Identifier: MIT
#pragma once
// The lap document's sample objects: the fifteen channels read from each record (in lookup
// order, every read ignoring the declared type), the decoded record, and the compact encoded row
// with the table of its members in key order.

#include <array>
#include <cstddef>
#include <cstdint>

#include "telemetry/sample_table.h"

namespace runpick {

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
  std::uint32_t time_ms = 0;  // since the lap's start, truncated; set when the row is encoded
};

/// One sample object, encoded. "x"/"y" are filled in once the whole lap's path is known;
/// "lt"/"ln" exist only on GPS records.
struct SampleRow {
  enum Present : std::uint16_t {
    kGps = 1 << 0,       // lt and ln
    kPosition = 1 << 1,  // x and y
  };
  std::uint32_t ts = 0;  // milliseconds since the lap's start, truncated
  float s = 0.0f;        // speed rounded to two decimals
  std::int32_t lt = 0;   // Lat x 100000
  std::int32_t ln = 0;   // Lon x 100000
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int16_t d = 0;   // LapDistPct x 10000
  std::int16_t b = 0;   // Brake x 1000
  std::int16_t th = 0;  // Throttle x 1000
  std::int16_t r = 0;   // RPM
  std::int16_t st = 0;  // SteeringWheelAngle x 100
  std::int16_t la = 0;  // LatAccel x 100
  std::int16_t lo = 0;  // LongAccel x 100
  std::int16_t yr = 0;  // YawRate x 100
  std::int8_t g = 0;
  std::uint16_t present = 0;

  [[nodiscard]] bool gps() const { return (present & kGps) != 0; }
  [[nodiscard]] bool has_position() const { return (present & kPosition) != 0; }
};

namespace fields {

using namespace telemetry::field_table_terms;

#define IBT_VALUE(member) offsetof(RecordValues, member)
#define IBT_ROW(member) offsetof(SampleRow, member)

/// The channels in the order they are looked up (the first that does not fit in a record decides
/// the error).
inline constexpr std::array<ChannelField, 15> kChannels = {{
    {"SessionTime", ChannelRead::F64Raw, IBT_VALUE(session_time)},
    {"Lap", ChannelRead::I32, IBT_VALUE(lap)},
    {"LapDistPct", ChannelRead::F32, IBT_VALUE(lap_dist_pct)},
    {"Brake", ChannelRead::F32, IBT_VALUE(brake)},
    {"Throttle", ChannelRead::F32, IBT_VALUE(throttle)},
    {"Speed", ChannelRead::F32, IBT_VALUE(speed)},
    {"Gear", ChannelRead::I8, IBT_VALUE(gear)},
    {"RPM", ChannelRead::F32, IBT_VALUE(rpm)},
    {"SteeringWheelAngle", ChannelRead::F32, IBT_VALUE(steering)},
    {"LatAccel", ChannelRead::F32, IBT_VALUE(lat_accel)},
    {"LongAccel", ChannelRead::F32, IBT_VALUE(long_accel)},
    {"Yaw", ChannelRead::F32, IBT_VALUE(yaw)},
    {"YawRate", ChannelRead::F32, IBT_VALUE(yaw_rate)},
    {"Lat", ChannelRead::F64Raw, IBT_VALUE(lat)},
    {"Lon", ChannelRead::F64Raw, IBT_VALUE(lon)},
}};

/// A 32-bit value times scale, rounded half away from zero and saturated into 16 bits.
constexpr SampleField scaled(std::string_view key, std::size_t value, double scale,
                             std::size_t row) {
  return SampleField{
      key, Encode::Scaled, ValueType::F32, value, scale, Presence::Always, 0.0f, 0, Slot::I16, row};
}

/// A coordinate: (Lat or Lon) x 100000, rounded, saturated into 32 bits, on GPS records only.
constexpr SampleField coordinate(std::string_view key, std::size_t value, std::size_t row) {
  return SampleField{key,  Encode::Scaled,  ValueType::F64, value, 100000.0, Presence::ByCaller,
                     0.0f, SampleRow::kGps, Slot::I32,      row};
}

/// A dead-reckoned position in 0..100, set once the whole lap's path is known.
constexpr SampleField position(std::string_view key, std::size_t row) {
  return SampleField{key,  Encode::ByCaller,     ValueType::F64, 0,  1.0, Presence::ByCaller,
                     0.0f, SampleRow::kPosition, Slot::I32,      row};
}

/// The sample object's members in key order.
inline constexpr std::array<SampleField, 15> kFields = {{
    scaled("b", IBT_VALUE(brake), 1000.0, IBT_ROW(b)),
    scaled("d", IBT_VALUE(lap_dist_pct), 10000.0, IBT_ROW(d)),
    {"g", Encode::Scaled, ValueType::I8, IBT_VALUE(gear), 1.0, Presence::Always, 0.0f, 0, Slot::I8,
     IBT_ROW(g)},
    scaled("la", IBT_VALUE(lat_accel), 100.0, IBT_ROW(la)),
    coordinate("ln", IBT_VALUE(lon), IBT_ROW(ln)),
    scaled("lo", IBT_VALUE(long_accel), 100.0, IBT_ROW(lo)),
    coordinate("lt", IBT_VALUE(lat), IBT_ROW(lt)),
    scaled("r", IBT_VALUE(rpm), 1.0, IBT_ROW(r)),
    {"s", Encode::Hundredths, ValueType::F32, IBT_VALUE(speed), 100.0, Presence::Always, 0.0f, 0,
     Slot::F32, IBT_ROW(s)},
    scaled("st", IBT_VALUE(steering), 100.0, IBT_ROW(st)),
    scaled("th", IBT_VALUE(throttle), 1000.0, IBT_ROW(th)),
    {"ts", Encode::Scaled, ValueType::U32, IBT_VALUE(time_ms), 1.0, Presence::Always, 0.0f, 0,
     Slot::U32, IBT_ROW(ts)},
    position("x", IBT_ROW(x)),
    position("y", IBT_ROW(y)),
    scaled("yr", IBT_VALUE(yaw_rate), 100.0, IBT_ROW(yr)),
}};

#undef IBT_VALUE
#undef IBT_ROW

static_assert(telemetry::keys_in_writer_order(kFields), "sample keys must be in ascending order");
static_assert(telemetry::presence_bits_assigned(kFields));

}  // namespace fields

using fields::kChannels;
using fields::kFields;

}  // namespace runpick
