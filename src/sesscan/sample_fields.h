// SPDX-License-Identifier: MIT
#pragma once
// The session document's sample objects: the 31 channels read from each record of a lap (in
// lookup order), the decoded record the per-lap analyses read, and the compact encoded row with
// the table of its members in key order.

#include <array>
#include <cstddef>
#include <cstdint>

#include "telemetry/sample_table.h"

namespace sesscan {

/// The typed, unrounded values of one record of a lap.
struct RecordValues {
  double session_time = 0.0;
  std::uint32_t time_ms = 0;  // since the lap's start, rounded
  std::int32_t lap = 0;
  float lap_dist_pct = 0.0f;
  float brake = 0.0f;
  float throttle = 0.0f;
  float speed = 0.0f;
  std::int32_t gear = 0;
  float rpm = 0.0f;
  float steering = 0.0f;
  float lat_accel = 0.0f;
  float long_accel = 0.0f;
  double lat = 0.0;
  double lon = 0.0;
  float yaw_rate = 0.0f;
  float yaw = 0.0f;
  float clutch = 0.0f;
  float pitch = 0.0f;
  float roll = 0.0f;
  float vert_accel = 0.0f;
  bool abs_active = false;
  bool tc_active = false;
  std::int32_t drs_status = 0;
  float fuel_level = 0.0f;
  std::array<float, 4> tire_temp{};  // LF, RF, LR, RR
  std::array<float, 4> tire_wear{};  // LF, RF, LR, RR
};

/// One sample object, encoded: the scaled integers, the rounded speed and which of the
/// conditional members are present. About a fifth of its JSON text.
struct SampleRow {
  enum Present : std::uint16_t {
    kGps = 1 << 0,  // lt and ln
    kYawRate = 1 << 1,
    kYaw = 1 << 2,
    kClutch = 1 << 3,
    kPitch = 1 << 4,
    kRoll = 1 << 5,
    kVertAccel = 1 << 6,
    kFuel = 1 << 7,
    kTireTemp = 1 << 8,
    kTireWear = 1 << 9,
  };
  std::int64_t lt = 0, ln = 0;
  std::uint32_t ts = 0;
  float s = 0.0f;
  std::int32_t d = 0, b = 0, th = 0, g = 0, r = 0, st = 0, la = 0, lo = 0;
  std::int32_t yr = 0, yw = 0, cl = 0, pi = 0, ro = 0, va = 0, fu = 0;
  std::array<std::int32_t, 4> tt{}, tw{};
  std::uint16_t present = 0;
  std::uint8_t fl = 0;
};

namespace fields {

using namespace ibt::field_table_terms;
using ChannelField = ibt::ChannelField<RecordValues>;
using SampleField = ibt::SampleField<RecordValues, SampleRow>;

/// The channels in the order they are looked up (the first that does not fit in a record decides
/// the error).
inline constexpr std::array<ChannelField, 31> kChannels = {{
    {"SessionTime", ChannelRead::F64, &RecordValues::session_time},
    {"Lap", ChannelRead::I32, &RecordValues::lap},
    {"LapDistPct", ChannelRead::F32, &RecordValues::lap_dist_pct},
    {"Brake", ChannelRead::F32, &RecordValues::brake},
    {"Throttle", ChannelRead::F32, &RecordValues::throttle},
    {"Speed", ChannelRead::F32, &RecordValues::speed},
    {"Gear", ChannelRead::I32, &RecordValues::gear},
    {"RPM", ChannelRead::F32, &RecordValues::rpm},
    {"SteeringWheelAngle", ChannelRead::F32, &RecordValues::steering},
    {"LatAccel", ChannelRead::F32, &RecordValues::lat_accel},
    {"LongAccel", ChannelRead::F32, &RecordValues::long_accel},
    {"Lat", ChannelRead::F64, &RecordValues::lat},
    {"Lon", ChannelRead::F64, &RecordValues::lon},
    {"YawRate", ChannelRead::F32, &RecordValues::yaw_rate},
    {"Yaw", ChannelRead::F32, &RecordValues::yaw},
    {"Clutch", ChannelRead::F32, &RecordValues::clutch},
    {"Pitch", ChannelRead::F32, &RecordValues::pitch},
    {"Roll", ChannelRead::F32, &RecordValues::roll},
    {"VertAccel", ChannelRead::F32, &RecordValues::vert_accel},
    {"BrakeABSactive", ChannelRead::Bool, &RecordValues::abs_active},
    {"dcTractionControl", ChannelRead::Bool, &RecordValues::tc_active},
    {"FuelLevel", ChannelRead::F32, &RecordValues::fuel_level},
    {"LFtempCM", ChannelRead::F32, {&RecordValues::tire_temp, 0}},
    {"RFtempCM", ChannelRead::F32, {&RecordValues::tire_temp, 1}},
    {"LRtempCM", ChannelRead::F32, {&RecordValues::tire_temp, 2}},
    {"RRtempCM", ChannelRead::F32, {&RecordValues::tire_temp, 3}},
    {"LFwearM", ChannelRead::F32, {&RecordValues::tire_wear, 0}},
    {"RFwearM", ChannelRead::F32, {&RecordValues::tire_wear, 1}},
    {"LRwearM", ChannelRead::F32, {&RecordValues::tire_wear, 2}},
    {"RRwearM", ChannelRead::F32, {&RecordValues::tire_wear, 3}},
    {"DRS_Status", ChannelRead::I32, &RecordValues::drs_status},
}};

/// A 32-bit value times scale, rounded half away from zero into a signed 32-bit integer.
constexpr SampleField scaled(std::string_view key, Member<RecordValues> value, double scale,
                             Member<SampleRow> row, Presence presence = Presence::Always,
                             float threshold = 0.0f, std::uint16_t bit = 0) {
  return SampleField{key, Encode::Scaled, value, scale, presence, threshold, bit, row};
}

/// The sample object's members in key order: key, source, scale, presence, row member.
inline constexpr std::array<SampleField, 22> kFields = {{
    scaled("b", &RecordValues::brake, 10000.0, &SampleRow::b),
    scaled("cl", &RecordValues::clutch, 10000.0, &SampleRow::cl, Presence::Above, 0.001f,
           SampleRow::kClutch),
    scaled("d", &RecordValues::lap_dist_pct, 10000.0, &SampleRow::d),
    // ABS (1), traction control (2), DRS open (4), and 8 | 16 always set.
    {"fl", Encode::ByCaller, {}, 1.0, Presence::Always, 0.0f, 0, &SampleRow::fl},
    scaled("fu", &RecordValues::fuel_level, 10.0, &SampleRow::fu, Presence::Above, 0.0f,
           SampleRow::kFuel),
    {"g", Encode::Scaled, &RecordValues::gear, 1.0, Presence::Always, 0.0f, 0, &SampleRow::g},
    scaled("la", &RecordValues::lat_accel, 1000.0, &SampleRow::la),
    {"ln", Encode::Scaled, &RecordValues::lon, 1000000.0, Presence::ByCaller, 0.0f, SampleRow::kGps,
     &SampleRow::ln},
    scaled("lo", &RecordValues::long_accel, 1000.0, &SampleRow::lo),
    {"lt", Encode::Scaled, &RecordValues::lat, 1000000.0, Presence::ByCaller, 0.0f, SampleRow::kGps,
     &SampleRow::lt},
    scaled("pi", &RecordValues::pitch, 1000.0, &SampleRow::pi, Presence::AbsAbove, 0.001f,
           SampleRow::kPitch),
    scaled("r", &RecordValues::rpm, 1.0, &SampleRow::r),
    scaled("ro", &RecordValues::roll, 1000.0, &SampleRow::ro, Presence::AbsAbove, 0.001f,
           SampleRow::kRoll),
    {"s", Encode::Hundredths, &RecordValues::speed, 100.0, Presence::Always, 0.0f, 0,
     &SampleRow::s},
    scaled("st", &RecordValues::steering, 1000.0, &SampleRow::st),
    scaled("th", &RecordValues::throttle, 10000.0, &SampleRow::th),
    // The record's time since its lap's start, as the analyses use it.
    {"ts", Encode::Scaled, &RecordValues::time_ms, 1.0, Presence::Always, 0.0f, 0, &SampleRow::ts},
    {"tt", Encode::Scaled, &RecordValues::tire_temp, 10.0, Presence::AnyAbove, 0.0f,
     SampleRow::kTireTemp, &SampleRow::tt},
    {"tw", Encode::Scaled, &RecordValues::tire_wear, 1000.0, Presence::AnyAbove, 0.0f,
     SampleRow::kTireWear, &SampleRow::tw},
    scaled("va", &RecordValues::vert_accel, 1000.0, &SampleRow::va, Presence::AbsAbove, 0.01f,
           SampleRow::kVertAccel),
    scaled("yr", &RecordValues::yaw_rate, 1000.0, &SampleRow::yr, Presence::AbsAbove, 0.001f,
           SampleRow::kYawRate),
    scaled("yw", &RecordValues::yaw, 1000.0, &SampleRow::yw, Presence::AbsAbove, 0.001f,
           SampleRow::kYaw),
}};

static_assert(ibt::keys_in_writer_order(kFields), "sample keys must be in ascending order");
static_assert(ibt::presence_bits_assigned(kFields));

}  // namespace fields

using fields::kChannels;
using fields::kFields;

}  // namespace sesscan
