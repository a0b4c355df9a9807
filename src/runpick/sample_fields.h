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

using namespace ibt::field_table_terms;
using ChannelField = ibt::ChannelField<RecordValues>;
using SampleField = ibt::SampleField<RecordValues, SampleRow>;

/// The channels in the order they are looked up (the first that does not fit in a record decides
/// the error).
inline constexpr std::array<ChannelField, 15> kChannels = {{
    {"SessionTime", ChannelRead::F64Raw, &RecordValues::session_time},
    {"Lap", ChannelRead::I32, &RecordValues::lap},
    {"LapDistPct", ChannelRead::F32, &RecordValues::lap_dist_pct},
    {"Brake", ChannelRead::F32, &RecordValues::brake},
    {"Throttle", ChannelRead::F32, &RecordValues::throttle},
    {"Speed", ChannelRead::F32, &RecordValues::speed},
    {"Gear", ChannelRead::I8, &RecordValues::gear},
    {"RPM", ChannelRead::F32, &RecordValues::rpm},
    {"SteeringWheelAngle", ChannelRead::F32, &RecordValues::steering},
    {"LatAccel", ChannelRead::F32, &RecordValues::lat_accel},
    {"LongAccel", ChannelRead::F32, &RecordValues::long_accel},
    {"Yaw", ChannelRead::F32, &RecordValues::yaw},
    {"YawRate", ChannelRead::F32, &RecordValues::yaw_rate},
    {"Lat", ChannelRead::F64Raw, &RecordValues::lat},
    {"Lon", ChannelRead::F64Raw, &RecordValues::lon},
}};

/// A 32-bit value times scale, rounded half away from zero and saturated into 16 bits.
constexpr SampleField scaled(std::string_view key, Member<RecordValues> value, double scale,
                             Member<SampleRow> row) {
  return SampleField{key, Encode::Scaled, value, scale, Presence::Always, 0.0f, 0, row};
}

/// A coordinate: (Lat or Lon) x 100000, rounded, saturated into 32 bits, on GPS records only.
constexpr SampleField coordinate(std::string_view key, Member<RecordValues> value,
                                 Member<SampleRow> row) {
  return SampleField{key,  Encode::Scaled,  value, 100000.0, Presence::ByCaller,
                     0.0f, SampleRow::kGps, row};
}

/// A dead-reckoned position in 0..100, set once the whole lap's path is known.
constexpr SampleField position(std::string_view key, Member<SampleRow> row) {
  return SampleField{key,  Encode::ByCaller,     {}, 1.0, Presence::ByCaller,
                     0.0f, SampleRow::kPosition, row};
}

/// The sample object's members in key order.
inline constexpr std::array<SampleField, 15> kFields = {{
    scaled("b", &RecordValues::brake, 1000.0, &SampleRow::b),
    scaled("d", &RecordValues::lap_dist_pct, 10000.0, &SampleRow::d),
    {"g", Encode::Scaled, &RecordValues::gear, 1.0, Presence::Always, 0.0f, 0, &SampleRow::g},
    scaled("la", &RecordValues::lat_accel, 100.0, &SampleRow::la),
    coordinate("ln", &RecordValues::lon, &SampleRow::ln),
    scaled("lo", &RecordValues::long_accel, 100.0, &SampleRow::lo),
    coordinate("lt", &RecordValues::lat, &SampleRow::lt),
    scaled("r", &RecordValues::rpm, 1.0, &SampleRow::r),
    {"s", Encode::Hundredths, &RecordValues::speed, 100.0, Presence::Always, 0.0f, 0,
     &SampleRow::s},
    scaled("st", &RecordValues::steering, 100.0, &SampleRow::st),
    scaled("th", &RecordValues::throttle, 1000.0, &SampleRow::th),
    {"ts", Encode::Scaled, &RecordValues::time_ms, 1.0, Presence::Always, 0.0f, 0, &SampleRow::ts},
    position("x", &SampleRow::x),
    position("y", &SampleRow::y),
    scaled("yr", &RecordValues::yaw_rate, 100.0, &SampleRow::yr),
}};

static_assert(ibt::keys_in_writer_order(kFields), "sample keys must be in ascending order");
static_assert(ibt::presence_bits_assigned(kFields));

}  // namespace fields

using fields::kChannels;
using fields::kFields;

}  // namespace runpick
