// SPDX-License-Identifier: MIT
#include "sesscan/lap_samples.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "ibt/json_writer.h"
#include "telemetry/document_forms.h"
#include "telemetry/float_text.h"

namespace {

using sesscan::RecordValues;

/// The compact JSON text of one sample object.
std::string sample_text(const RecordValues& s) {
  // Writes a one-element SampleArray with indentation 0 and cuts off the brackets, leaving the
  // single object.
  ibt::StringSink sink;
  ibt::JsonWriter writer(sink, 0);
  sesscan::SampleArray({sesscan::encode_row(s)}).write(writer);
  EXPECT_TRUE(writer.finish());
  const std::string& text = sink.text();
  return text.substr(1, text.size() - 2);  // without the array brackets
}

TEST(SesscanSample, WorkedExample) {
  RecordValues s;
  s.session_time = 1.234;
  // ts is milliseconds since the lap start, so 1.234 s gives 1234.
  s.time_ms = ibt::session_document_time_ms(s.session_time, 0.0);  // since a lap start of 0.0
  s.speed = 45.678f;
  s.lap_dist_pct = 0.5f;
  s.throttle = 1.0f;
  s.gear = 3;
  s.rpm = 7000.4f;
  s.steering = -0.1234f;
  s.lat_accel = 12.3f;
  s.long_accel = -3.2f;
  // Lap distance and throttle scale by 10000 (d 5000, th 10000), and steering and accelerations by
  // 1000 (st -123, la 12300, lo -3200). RPM 7000.4 gives 7000. Speed is rounded to two decimals as
  // a float, so 45.678 prints as 45.68000030517578.
  EXPECT_EQ(sample_text(s),
            "{\"b\":0,\"d\":5000,\"fl\":24,\"g\":3,\"la\":12300,\"lo\":-3200,\"r\":7000,"
            "\"s\":45.68000030517578,\"st\":-123,\"th\":10000,\"ts\":1234}");
  // A default record still writes all eleven members, with fl 24.
  EXPECT_EQ(sample_text(RecordValues{}),
            "{\"b\":0,\"d\":0,\"fl\":24,\"g\":0,\"la\":0,\"lo\":0,\"r\":0,\"s\":0.0,\"st\":0,"
            "\"th\":0,\"ts\":0}");
}

TEST(SesscanSample, OptionalMembersAndTheirThresholds) {
  struct Case {
    const char* desc;
    void (*set)(RecordValues&);
    const char* members;  // the members besides the eleven that are always there
  };
  // Optional members appear only when their value passes a greater-than test, so the exact
  // thresholds, a negative clutch and NaN leave them out. Scaling rounds away from zero, so
  // -0.0015 × 1000 gives -2, and one tyre above zero writes the whole four-element array.
  const Case cases[] = {
      {"yaw rate -0.0015 rounds away from zero", [](RecordValues& s) { s.yaw_rate = -0.0015f; },
       "\"yr\":-2"},
      {"yaw rate exactly 0.001 is left out", [](RecordValues& s) { s.yaw_rate = 0.001f; }, ""},
      {"yaw -0.5", [](RecordValues& s) { s.yaw = -0.5f; }, "\"yw\":-500"},
      {"negative clutch is left out", [](RecordValues& s) { s.clutch = -0.5f; }, ""},
      {"clutch 0.25", [](RecordValues& s) { s.clutch = 0.25f; }, "\"cl\":2500"},
      {"pitch and roll", [](RecordValues& s) { s.pitch = 0.0015f, s.roll = -0.002f; },
       "\"pi\":2,\"ro\":-2"},
      {"vertical acceleration 0.01 is left out", [](RecordValues& s) { s.vert_accel = 0.01f; }, ""},
      {"vertical acceleration -0.02", [](RecordValues& s) { s.vert_accel = -0.02f; }, "\"va\":-20"},
      {"fuel", [](RecordValues& s) { s.fuel_level = 12.34f; }, "\"fu\":123"},
      {"one warm tyre writes all four",
       [](RecordValues& s) {
         s.tire_temp = {0, 0, 0, 85.26f};
       },
       "\"tt\":[0,0,0,853]"},
      {"one worn tyre writes all four",
       [](RecordValues& s) {
         s.tire_wear = {-1, 0.5f, 0, 0};
       },
       "\"tw\":[-1000,500,0,0]"},
      {"not-a-number fails every greater-than test",
       [](RecordValues& s) {
         s.yaw_rate = s.yaw = s.clutch = s.pitch = s.roll = s.vert_accel = s.fuel_level =
             std::numeric_limits<float>::quiet_NaN();
       },
       ""},
      {"lat 0 writes no position", [](RecordValues& s) { s.lat = 0.0, s.lon = 8.5; }, ""},
      {"position in millionths of a degree",
       [](RecordValues& s) { s.lat = 47.2380845, s.lon = -8.6112035; },
       "\"ln\":-8611204,\"lt\":47238085"},
      {"a position that is not a number passes the test and is written as 0",
       [](RecordValues& s) { s.lat = std::nan(""), s.lon = 1e300; },
       "\"ln\":9223372036854775807,\"lt\":0"},
  };
  for (const Case& c : cases) {
    // Each case starts from a default record, so only the fields the case sets differ.
    RecordValues s;
    c.set(s);
    const std::string text = sample_text(s);
    std::string extra;
    // Collect the members that are not among the eleven always present.
    for (const char* key : {"\"cl\"", "\"fu\"", "\"ln\"", "\"lt\"", "\"pi\"", "\"ro\"", "\"tt\"",
                            "\"tw\"", "\"va\"", "\"yr\"", "\"yw\""}) {
      const auto at = text.find(key);
      if (at == std::string::npos) continue;
      // A value that starts with [ right after the key and its colon is an array, so the search
      // for the ending comma or brace starts at its closing bracket and skips the commas inside.
      const auto end = text.find_first_of(
          ",}", text[at + std::strlen(key) + 1] == '[' ? text.find(']', at) : at);
      if (!extra.empty()) extra += ",";
      extra += text.substr(at, end - at);
    }
    // Members are collected in the key list's order, so expected strings list ln before lt.
    EXPECT_EQ(extra, c.members) << c.desc << ": " << text;
  }
}

TEST(SesscanSample, FlagsSpeedAndSaturation) {
  RecordValues s;
  s.drs_status = 2;
  s.abs_active = true;
  s.speed = 83.456789f;
  s.rpm = 3e9f;
  s.brake = -3e9f;
  s.throttle = std::numeric_limits<float>::quiet_NaN();
  const sesscan::SampleRow row = sesscan::encode_row(s);
  // DRS 2 with ABS gives fl 29, and DRS 3 with TC and no ABS gives 26.
  EXPECT_EQ(row.fl, 29);
  // 83.456789 is rounded to 83.46 and stored as a float.
  EXPECT_EQ(ibt::json_double_text(row.s), "83.45999908447266");
  // Out-of-range values saturate at the 32-bit limits: rpm 3e9 becomes 2147483647 and brake -3e9
  // becomes the minimum. NaN throttle becomes 0.
  EXPECT_EQ(row.r, 2147483647);
  EXPECT_EQ(row.b, -2147483647 - 1);
  EXPECT_EQ(row.th, 0);
  s.drs_status = 3;
  s.tc_active = true;
  s.abs_active = false;
  EXPECT_EQ(sesscan::encode_row(s).fl, 26);
  s.speed = std::numeric_limits<float>::infinity();
  // An infinite speed is written as null.
  EXPECT_NE(sample_text(s).find("\"s\":null"), std::string::npos);
}

}  // namespace
