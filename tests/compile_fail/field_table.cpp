// SPDX-License-Identifier: MIT
// A sample table whose declared encoding does not fit the member it names. Built once per
// FIELD_TABLE_CASE: case 0 is the sound table (it must compile, so the other cases fail for their
// mismatch alone); every other case must be refused with the diagnostic ctest looks for.

#include <array>
#include <cstdint>

#include "ibt/ibt_file.h"
#include "telemetry/sample_table.h"

namespace {

struct Values {
  float speed = 0.0f;
  std::int32_t gear = 0;
  std::array<float, 4> tire_temp{};
};

struct Row {
  float s = 0.0f;
  std::int32_t g = 0;
  std::array<std::int32_t, 4> tt{};
  std::uint16_t present = 0;
};

using namespace ibt::field_table_terms;
using Channel = ibt::ChannelField<Values>;
using Field = ibt::SampleField<Values, Row>;

#if FIELD_TABLE_CASE == 1
// Gear is a 32-bit integer; read as a float it would keep the bits of 3 as 4.2e-45.
constexpr ChannelRead kGearRead = ChannelRead::F32;
#else
constexpr ChannelRead kGearRead = ChannelRead::I32;
#endif

constexpr std::array<Channel, 3> kChannels = {{
    {"Speed", ChannelRead::F32, &Values::speed},
    {"Gear", kGearRead, &Values::gear},
    {"LFtempCM", ChannelRead::F32, {&Values::tire_temp, 0}},
}};

constexpr std::array<Field, 3> kFields = {{
    {"g", Encode::Scaled, &Values::gear, 1.0, Presence::Always, 0.0f, 0, &Row::g},
#if FIELD_TABLE_CASE == 2
    // The speed form from an integer member.
    {"s", Encode::Hundredths, &Values::gear, 100.0, Presence::Always, 0.0f, 0, &Row::s},
#elif FIELD_TABLE_CASE == 3
    // A scaled value kept in a float member.
    {"s", Encode::Scaled, &Values::speed, 100.0, Presence::Always, 0.0f, 0, &Row::s},
#else
    {"s", Encode::Hundredths, &Values::speed, 100.0, Presence::Always, 0.0f, 0, &Row::s},
#endif
#if FIELD_TABLE_CASE == 4
    // A wheel array into a single member.
    {"tt", Encode::Scaled, &Values::tire_temp, 10.0, Presence::AnyAbove, 0.0f, 1, &Row::g},
#else
    {"tt", Encode::Scaled, &Values::tire_temp, 10.0, Presence::AnyAbove, 0.0f, 1, &Row::tt},
#endif
}};
}  // namespace

// Internal linkage (the records are in an unnamed namespace): built for the diagnostics alone.
[[maybe_unused]] Values decode(ibt::RecordBytes record,
                               const ibt::ChannelHandles<kChannels.size()>& handles) {
  return ibt::decode_record<kChannels, Values>(record, handles);
}

[[maybe_unused]] Row encode(const Values& values) {
  return ibt::encode_row<kFields, Row>(values);
}
