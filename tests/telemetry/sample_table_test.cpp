// SPDX-License-Identifier: MIT
// The sample-table engine with a table of its own: records of a small recording decoded through
// the channel table, encoded through the field table (scales, rounding, saturation, presence),
// and written as a table of sample objects. The expected values are worked out by hand (32-bit
// products in Python); the expected text is that of the plain JSON writer for the same values.

#include "telemetry/sample_table.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ibt/error_text.h"
#include "ibt/json.h"
#include "ibt/json_writer.h"
#include "support/test_support.h"

namespace {

using ibt::JsonValue;
using testing_support::IbtFixture;
using testing_support::VarType;

// These doubles are written into float, double and int channels, exercising NaN and overflow in
// every encoding.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// One decoded record, filled through kChannels; each member gets its channel's value or zero if
// the channel is absent.
struct Values {
  double time = 0.0;
  float pedal = 0.0f;
  std::int32_t gear = 0;
  // The Gear channel read a second time as a single byte.
  std::int8_t gear_byte = 0;
  double lat = 0.0;
  float pitch = 0.0f;
  float fuel = 0.0f;
  float clutch = 0.0f;  // a channel the recording lacks
  float speed = 0.0f;
  bool abs = false;
  std::array<float, 4> temps{};
};

// One encoded sample row, filled through kFields; present holds one bit per conditional member.
struct Row {
  // Each conditional field of kFields owns one of these bits. presence_bits_assigned checks this
  // at compile time.
  enum Present : std::uint16_t {
    kClutch = 1 << 0,
    kFuel = 1 << 1,
    kGps = 1 << 2,
    kPitch = 1 << 3,
    kTemps = 1 << 4,
  };
  std::int64_t lt = 0;
  std::array<std::int32_t, 4> tt{};
  float s = 0.0f;
  std::int32_t cl = 0, fu = 0, pi = 0;
  std::uint32_t n = 0;
  std::int16_t p = 0;
  std::int8_t g = 0;
  std::uint8_t fl = 0;
  std::uint16_t present = 0;
};

using namespace ibt::field_table_terms;

// Gear appears twice with different reads. The T0..T3 entries each fill one element of temps by
// index.
constexpr std::array<ibt::ChannelField<Values>, 14> kChannels = {{
    {"SessionTime", ChannelRead::F64, &Values::time},
    {"Pedal", ChannelRead::F32, &Values::pedal},
    {"Gear", ChannelRead::I32, &Values::gear},
    {"Gear", ChannelRead::I8, &Values::gear_byte},
    {"Lat", ChannelRead::F64, &Values::lat},
    {"Pitch", ChannelRead::F32, &Values::pitch},
    {"Fuel", ChannelRead::F32, &Values::fuel},
    {"Clutch", ChannelRead::F32, &Values::clutch},
    {"Speed", ChannelRead::F32, &Values::speed},
    {"ABS", ChannelRead::Bool, &Values::abs},
    {"T0", ChannelRead::F32, {&Values::temps, 0}},
    {"T1", ChannelRead::F32, {&Values::temps, 1}},
    {"T2", ChannelRead::F32, {&Values::temps, 2}},
    {"T3", ChannelRead::F32, {&Values::temps, 3}},
}};

using Field = ibt::SampleField<Values, Row>;
// Keys are in alphabetical order, which keys_in_writer_order requires. fl takes its value from the
// caller (ByCaller), and lt leaves its presence bit to the caller. Above sets the bit when the
// value exceeds the threshold; AbsAbove compares the magnitude; AnyAbove sets it when any array
// element exceeds it.
constexpr std::array<Field, 10> kFields = {{
    {"cl", Encode::Scaled, &Values::clutch, 10000.0, Presence::Above, 0.001f, Row::kClutch,
     &Row::cl},
    {"fl", Encode::ByCaller, {}, 1.0, Presence::Always, 0.0f, 0, &Row::fl},
    {"fu", Encode::Scaled, &Values::fuel, 10.0, Presence::Above, 0.0f, Row::kFuel, &Row::fu},
    // A 32-bit integer into 8 bits, and into an unsigned member.
    {"g", Encode::Scaled, &Values::gear, 1.0, Presence::Always, 0.0f, 0, &Row::g},
    {"lt", Encode::Scaled, &Values::lat, 1000000.0, Presence::ByCaller, 0.0f, Row::kGps, &Row::lt},
    {"n", Encode::Scaled, &Values::gear, 1.0, Presence::Always, 0.0f, 0, &Row::n},
    {"p", Encode::Scaled, &Values::pedal, 10000.0, Presence::Always, 0.0f, 0, &Row::p},
    {"pi", Encode::Scaled, &Values::pitch, 1000.0, Presence::AbsAbove, 0.001f, Row::kPitch,
     &Row::pi},
    {"s", Encode::Hundredths, &Values::speed, 100.0, Presence::Always, 0.0f, 0, &Row::s},
    {"tt", Encode::Scaled, &Values::temps, 10.0, Presence::AnyAbove, 0.0f, Row::kTemps, &Row::tt},
}};
static_assert(ibt::keys_in_writer_order(kFields));
static_assert(ibt::presence_bits_assigned(kFields));

/// The recording: every channel of the table but Clutch, one record per case.
IbtFixture recording() {
  // Channels not named in a record are written as zero.
  IbtFixture fx;
  fx.add_channel("SessionTime", VarType::Double);
  fx.add_channel("Pedal", VarType::Float);
  fx.add_channel("Gear", VarType::Int);
  fx.add_channel("Lat", VarType::Double);
  fx.add_channel("Pitch", VarType::Float);
  fx.add_channel("Fuel", VarType::Float);
  fx.add_channel("Speed", VarType::Float);
  fx.add_channel("ABS", VarType::Bool);
  for (const char* t : {"T0", "T1", "T2", "T3"}) fx.add_channel(t, VarType::Float);
  // Values in range, rounded half away from zero in their own precision.
  fx.add_record({{"SessionTime", 12.5},
                 {"Pedal", 0.00045},  // as a float x 10000 in 32 bits: 4.5 (in 64 bits 4.4999999)
                 {"Gear", 3},
                 {"Lat", -1.0188},  // x 1e6 in 64 bits: -1018799.9999999999
                 {"Pitch", -0.002},
                 {"Fuel", 10.25},  // 102.5
                 {"Speed", 45.678},
                 {"ABS", 1},
                 {"T0", 80.25}});  // 802.5
  // Thresholds: at a threshold is not above it; "above" is not "above in magnitude".
  fx.add_record({{"SessionTime", 12.75},
                 {"Pedal", 4.0},
                 {"Gear", 258},  // bytes 02 01 00 00
                 {"Pitch", 0.001},
                 {"Fuel", -1.0},
                 {"Speed", -0.001}});
  // Beyond every integer width, and values that are not numbers.
  fx.add_record({{"SessionTime", 13.0},
                 {"Pedal", kNaN},
                 {"Gear", -300},
                 {"Lat", 1e300},
                 {"Pitch", kNaN},
                 {"Fuel", kNaN},
                 {"Speed", kNaN},
                 {"T0", kNaN},
                 {"T1", -5.0},
                 {"T3", 0.01}});
  // Negative and infinite values beyond every width: Pedal -4.0 scales to -40000, which saturates
  // at -32768. Gear 300 gives g 127 but n 300, and -inf Lat gives INT64_MIN.
  fx.add_record({{"SessionTime", 13.25},
                 {"Pedal", -4.0},
                 {"Gear", 300},
                 {"Lat", -kInf},
                 {"Pitch", -kInf},
                 {"Fuel", kInf},
                 {"Speed", kInf},
                 {"T2", kInf}});
  // The record length is left to the fixture; the last test shrinks it before taking the bytes.
  return fx;
}

/// Every record of the recording, decoded through the channel table.
std::vector<Values> decode_all(const std::string& bytes) {
  // Left empty or partly filled on any failure, so the tests' size assertions catch it.
  std::vector<Values> decoded;
  auto file = ibt::open_ibt_file(testing_support::memory_reader(bytes), ibt::OpenOptions{});
  EXPECT_TRUE(file) << ibt::describe(file.error());
  if (!file) return decoded;
  auto handles = ibt::resolve_channels(*file, kChannels);
  EXPECT_TRUE(handles) << ibt::describe(handles.error());
  if (!handles) return decoded;
  // Clutch is absent from the recording, so its handle is not present, and decoding fills clutch
  // with 0.
  EXPECT_FALSE((*handles)[ibt::channel_index(kChannels, "Clutch")].present());
  // Streams every record, from index 0 to record_count.
  auto records = ibt::RecordStream::open(*file, 0, static_cast<std::uint64_t>(file->record_count));
  EXPECT_TRUE(records);
  if (!records) return decoded;
  for (std::int32_t i = 0; i < file->record_count; ++i) {
    auto record = records->next();
    EXPECT_TRUE(record) << ibt::describe(record.error());
    if (!record) break;
    // decode_record fills one Values from the record by the resolved handles, in table order.
    decoded.push_back(ibt::decode_record<kChannels, Values>(*record, *handles));
  }
  return decoded;
}

std::vector<Row> encode_all(const std::vector<Values>& decoded) {
  std::vector<Row> rows;
  for (const Values& v : decoded) {
    // encode_row leaves fl at zero and never sets kGps; both are set below.
    Row row = ibt::encode_row<kFields, Row>(v);
    // The caller's part: the flags and the GPS pair.
    row.fl = static_cast<std::uint8_t>(v.abs ? 1 : 0);
    // With these records, is_gps_record is true for -1.0188, 1e300 and -inf, and false for record
    // 1, whose Lat is 0.
    if (ibt::is_gps_record(v.lat, 1.0)) row.present |= Row::kGps;
    rows.push_back(row);
  }
  return rows;
}

// Checks the decoding through kChannels alone, before any encoding.
TEST(SampleTable, DecodesEachChannelByItsReadAndAnAbsentOneAsZero) {
  const std::vector<Values> v = decode_all(recording().bytes());
  ASSERT_EQ(v.size(), 4u);
  EXPECT_EQ(v[0].time, 12.5);
  EXPECT_EQ(v[0].pedal, 0.00045f);
  EXPECT_EQ(v[0].gear, 3);
  EXPECT_EQ(v[0].lat, -1.0188);
  EXPECT_EQ(v[0].speed, 45.678f);
  EXPECT_TRUE(v[0].abs);
  EXPECT_FALSE(v[1].abs);
  EXPECT_EQ(v[0].temps, (std::array<float, 4>{80.25f, 0.0f, 0.0f, 0.0f}));
  EXPECT_EQ(v[1].gear, 258);
  // Records are little-endian: 258 is stored as 02 01 00 00, so the byte read gives 2.
  EXPECT_EQ(v[1].gear_byte, 2) << "an 8-bit read takes the first byte";
  // D4 is 212 unsigned, which is -44 as a signed byte.
  EXPECT_EQ(v[2].gear_byte, -44) << "-300 is D4 FE FF FF";
  EXPECT_EQ(v[2].temps[1], -5.0f);
  EXPECT_EQ(v[3].temps[2], static_cast<float>(kInf));
  // Clutch has no channel, so every record decodes it as 0.
  for (const Values& values : v) EXPECT_EQ(values.clutch, 0.0f);
}

// Record 0: 0.00045f x 10000 is 4.5 in 32 bits and rounds to 5, and Fuel 102.5 rounds to 103.
// Record 1: Pedal 40000 saturates at 32767, Gear 258 gives g 127 and n 258, Pitch 1 is not above
// 0.001 and Fuel -10 is not above 0, so neither bit is set though the values stay in the row.
// Record 2: NaN scales to 0, -300 gives g -128 and n 0, and T3 0.01 sets kTemps though it rounds
// to 0.
TEST(SampleTable, EncodesScaledRoundedAndSaturated) {
  const std::vector<Row> rows = encode_all(decode_all(recording().bytes()));
  ASSERT_EQ(rows.size(), 4u);
  struct Expected {
    std::int16_t p;
    std::int8_t g;
    std::uint32_t n;
    std::int64_t lt;
    std::int32_t pi;
    std::int32_t fu;
    float s;
    std::array<std::int32_t, 4> tt;
    std::uint16_t present;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const Expected expected[] = {
      {5,
       3,
       3,
       -1018800,
       -2,
       103,
       45.68f,
       {803, 0, 0, 0},
       Row::kGps | Row::kPitch | Row::kFuel | Row::kTemps},
      {32767, 127, 258, 0, 1, -10, -0.0f, {0, 0, 0, 0}, 0},
      {0, -128, 0, INT64_MAX, 0, 0, nan, {0, -50, 0, 0}, Row::kGps | Row::kTemps},
      {-32768,
       127,
       300,
       INT64_MIN,
       INT32_MIN,
       INT32_MAX,
       inf,
       {0, 0, INT32_MAX, 0},
       Row::kGps | Row::kPitch | Row::kFuel | Row::kTemps},
  };
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE("record " + std::to_string(i));
    const Row& r = rows[i];
    const Expected& e = expected[i];
    EXPECT_EQ(r.p, e.p);
    EXPECT_EQ(r.g, e.g);
    EXPECT_EQ(r.n, e.n);
    EXPECT_EQ(r.lt, e.lt);
    EXPECT_EQ(r.pi, e.pi);
    EXPECT_EQ(r.fu, e.fu);
    // Clutch decodes as 0, so cl stays 0 and its bit stays clear.
    EXPECT_EQ(r.cl, 0);
    // The same bits: -0.0 and NaN included.
    EXPECT_TRUE(std::bit_cast<std::uint32_t>(r.s) == std::bit_cast<std::uint32_t>(e.s) ||
                (std::isnan(r.s) && std::isnan(e.s)))
        << r.s;
    // Temperatures: 802.5 rounds half away from zero to 803, -5.0 x 10 gives -50, and +inf
    // saturates at INT32_MAX.
    EXPECT_EQ(r.tt, e.tt);
    EXPECT_EQ(r.present, e.present);
  }
}

/// The expected sample object of each record, member by member, as a tree.
JsonValue expected_samples() {
  // Builds the JSON array for tt from its four signed values.
  const auto wheels = [](std::array<std::int64_t, 4> values) {
    JsonValue a = JsonValue::array();
    for (std::int64_t v : values) a.push_back(JsonValue::sint(v));
    return a;
  };
  // Members whose presence bit is clear are left out. A speed that is NaN or infinite is written
  // as null.
  JsonValue samples = JsonValue::array();
  JsonValue s0 = JsonValue::object();
  s0.set("fl", JsonValue::uint(1));
  s0.set("fu", JsonValue::sint(103));
  s0.set("g", JsonValue::sint(3));
  s0.set("lt", JsonValue::sint(-1018800));
  s0.set("n", JsonValue::uint(3));
  s0.set("p", JsonValue::sint(5));
  s0.set("pi", JsonValue::sint(-2));
  s0.set("s", JsonValue::f32(45.68f));
  s0.set("tt", wheels({803, 0, 0, 0}));
  samples.push_back(std::move(s0));
  JsonValue s1 = JsonValue::object();
  s1.set("fl", JsonValue::uint(0));
  s1.set("g", JsonValue::sint(127));
  s1.set("n", JsonValue::uint(258));
  s1.set("p", JsonValue::sint(32767));
  // -0.0 stays a float member and is written as -0.0 (see the compact text below).
  s1.set("s", JsonValue::f32(-0.0f));
  samples.push_back(std::move(s1));
  JsonValue s2 = JsonValue::object();
  s2.set("fl", JsonValue::uint(0));
  s2.set("g", JsonValue::sint(-128));
  s2.set("lt", JsonValue::sint(INT64_MAX));
  s2.set("n", JsonValue::uint(0));
  s2.set("p", JsonValue::sint(0));
  s2.set("s", JsonValue::null());
  s2.set("tt", wheels({0, -50, 0, 0}));
  samples.push_back(std::move(s2));
  JsonValue s3 = JsonValue::object();
  s3.set("fl", JsonValue::uint(0));
  s3.set("fu", JsonValue::sint(INT32_MAX));
  s3.set("g", JsonValue::sint(127));
  s3.set("lt", JsonValue::sint(INT64_MIN));
  s3.set("n", JsonValue::uint(300));
  s3.set("p", JsonValue::sint(-32768));
  s3.set("pi", JsonValue::sint(INT32_MIN));
  s3.set("s", JsonValue::null());
  s3.set("tt", wheels({0, 0, INT32_MAX, 0}));
  samples.push_back(std::move(s3));
  return samples;
}

/// samples as the value of a member two levels down, as in a document: {"laps": [{"samples":
/// ...}]}, written with indent.
std::string document_text(JsonValue samples, int indent) {
  // Wraps samples as {"laps": [{"samples": ...}]} and writes it through JsonWriter into a
  // StringSink with the given indent.
  JsonValue lap = JsonValue::object();
  lap.set("samples", std::move(samples));
  JsonValue laps = JsonValue::array();
  laps.push_back(std::move(lap));
  JsonValue doc = JsonValue::object();
  doc.set("laps", std::move(laps));
  ibt::StringSink sink;
  ibt::JsonWriter writer(sink, indent);
  writer.value(doc);
  // finish must succeed before the sink's text is taken.
  EXPECT_TRUE(writer.finish());
  return sink.text();
}

// The custom table value and the tree built by hand must give identical text at indent 0 and 2,
// and an empty table must write the same as an empty array.
TEST(SampleTable, WritesTheTextOfThePlainWriterInBothForms) {
  const std::vector<Row> rows = encode_all(decode_all(recording().bytes()));
  ASSERT_EQ(rows.size(), 4u);
  for (int indent : {0, 2}) {
    SCOPED_TRACE("indent " + std::to_string(indent));
    const std::string table = document_text(
        JsonValue::custom(std::make_unique<ibt::SampleTableValue<kFields, Row>>(rows)), indent);
    EXPECT_EQ(table, document_text(expected_samples(), indent));
    EXPECT_EQ(document_text(JsonValue::custom(std::make_unique<ibt::SampleTableValue<kFields, Row>>(
                                std::vector<Row>{})),
                            indent),
              document_text(JsonValue::array(), indent));
  }
  // One row in full, as a reader sees it.
  const std::string compact = document_text(
      JsonValue::custom(
          std::make_unique<ibt::SampleTableValue<kFields, Row>>(std::vector<Row>{rows[1]})),
      0);
  // Record 1 written compactly: only the always-present members, with the hundredths speed of
  // -0.001 written as -0.0.
  EXPECT_EQ(compact, R"({"laps":[{"samples":[{"fl":0,"g":127,"n":258,"p":32767,"s":-0.0}]}]})");
}

// resolve_channels fails on the first channel in kChannels order that does not fit a record.
TEST(SampleTable, TheFirstChannelThatDoesNotFitARecordIsTheError) {
  IbtFixture fx = recording();
  // SessionTime (0..8) and Pedal (8..12) fit; Gear (12..16) and everything after do not.
  fx.layout().record_length = 12;
  const std::string bytes = fx.bytes();
  auto file = ibt::open_ibt_file(testing_support::memory_reader(bytes), ibt::OpenOptions{});
  ASSERT_TRUE(file);
  auto handles = ibt::resolve_channels(*file, kChannels);
  ASSERT_FALSE(handles);
  EXPECT_EQ(ibt::describe(handles.error()),
            "Error { kind: InvalidData, message: \"channel Gear does not fit in a record of 12 "
            "bytes\" }");
}

}  // namespace
