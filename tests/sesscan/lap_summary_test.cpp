// SPDX-License-Identifier: MIT
#include "sesscan/lap_summary.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "ibt/json_writer.h"
#include "sesscan/session_document.h"

namespace sesscan {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// An empty lap gives zero in every field. With an indent of 0 the text has no spaces, and the
// members come out in alphabetical order rather than in the order the fields are declared.
TEST(LapSummaryTest, EmptyLapIsAllZeros) {
  const LapSummary s = summarize_lap({});
  EXPECT_EQ(s.sampleCount, 0u);
  EXPECT_EQ(ibt::json_text(summary_json(s), 0),
            "{\"avgSpeed\":0.0,\"endFuel\":0.0,\"fuelUsed\":0.0,\"maxBrake\":0.0,\"maxLatG\":0.0,"
            "\"maxLongG\":0.0,\"maxRpm\":0.0,\"maxSpeed\":0.0,\"maxThrottle\":0.0,"
            "\"sampleCount\":0,\"startFuel\":0.0}");
}

// Checks that sums and peaks stay in 32-bit float. The speed sum 10.1f + 20.2f + 30.3f is kept as
// a float and divided by 3, which gives 20.19999885559082; the same sum kept in double would give
// 20.2000008. Lateral and longitudinal G are the absolute acceleration divided by 9.81f.
TEST(LapSummaryTest, AveragesAndPeaksIn32Bits) {
  std::vector<RecordValues> lap(3);
  lap[0].speed = 10.1f;
  lap[1].speed = 20.2f;
  lap[2].speed = 30.3f;
  lap[0].rpm = 7200.0f;
  lap[1].rpm = 7950.5f;
  lap[1].brake = 0.875f;
  lap[2].throttle = 1.0f;
  lap[0].lat_accel = -19.62f;
  lap[1].lat_accel = 9.81f;
  lap[0].long_accel = 7.0f;
  lap[2].long_accel = -15.5f;
  // Only the first and last samples set the fuel values; the middle sample keeps its default.
  lap[0].fuel_level = 10.3f;
  lap[2].fuel_level = 7.1f;

  const LapSummary s = summarize_lap(lap);
  EXPECT_EQ(s.avgSpeed, 20.19999885559082f);  // running 32-bit sum / 3; 64-bit gives 20.2000008
  EXPECT_EQ(s.maxSpeed, 30.3f);
  EXPECT_EQ(s.maxRpm, 7950.5f);
  EXPECT_EQ(s.maxBrake, 0.875f);
  EXPECT_EQ(s.maxThrottle, 1.0f);
  EXPECT_EQ(s.maxLatG, 2.0f);                  // |-19.62| / 9.81
  EXPECT_EQ(s.maxLongG, 1.5800203084945679f);  // 15.5 / 9.81f; a 64-bit divisor gives 1.58002043
  EXPECT_EQ(s.startFuel, 10.3f);
  EXPECT_EQ(s.endFuel, 7.1f);
  EXPECT_EQ(s.fuelUsed, 3.200000286102295f);  // 10.3f - 7.1f
  EXPECT_EQ(s.sampleCount, 3u);
}

// Every maximum starts at zero. A speed of -3 on every sample leaves maxSpeed at 0 while the
// average is still -3. A NaN never wins a comparison, so it cannot become a peak. It also does not
// block a later real value: the rpm of 5000 in the second record is still taken.
TEST(LapSummaryTest, MaximaStartAtZeroAndIgnoreNaN) {
  std::vector<RecordValues> lap(2);
  for (RecordValues& x : lap) {
    x.speed = -3.0f;
    x.rpm = kNaN;
    x.brake = -0.5f;
    x.throttle = kNaN;
    x.lat_accel = kNaN;
  }
  lap[1].rpm = 5000.0f;
  const LapSummary s = summarize_lap(lap);
  EXPECT_EQ(s.maxSpeed, 0.0f);
  EXPECT_EQ(s.avgSpeed, -3.0f);
  EXPECT_EQ(s.maxRpm, 5000.0f);
  EXPECT_EQ(s.maxBrake, 0.0f);
  EXPECT_EQ(s.maxThrottle, 0.0f);
  EXPECT_EQ(s.maxLatG, 0.0f);
}

// fuelUsed is start minus end, held at zero when the level stays the same, rises, or starts as
// NaN. endFuel is always reported as read.
TEST(LapSummaryTest, FuelUsedIsNeverNegative) {
  struct Case {
    float start;
    float end;
    float used;
  };
  for (const Case& c : {Case{10.0f, 10.0f, 0.0f}, Case{5.0f, 20.0f, 0.0f}, Case{kNaN, 3.0f, 0.0f},
                        Case{0.0f, 0.0f, 0.0f}, Case{40.0f, 37.5f, 2.5f}}) {
    std::vector<RecordValues> lap(4);
    lap.front().fuel_level = c.start;
    lap.back().fuel_level = c.end;
    lap[1].fuel_level = 99.0f;  // only the first and the last sample count
    const LapSummary s = summarize_lap(lap);
    EXPECT_EQ(s.fuelUsed, c.used) << c.start << " -> " << c.end;
    EXPECT_EQ(s.endFuel, c.end);
  }
}

// One NaN speed makes the whole sum NaN, and a NaN is written as null. The peak ignores it and
// stays at 50. startFuel 0.3f is printed at double width as 0.30000001192092896.
TEST(LapSummaryTest, SpeedThatIsNotANumberMakesTheAverageNull) {
  std::vector<RecordValues> lap(2);
  lap[0].speed = 50.0f;
  lap[1].speed = kNaN;
  lap[0].fuel_level = 0.3f;
  const std::string text = ibt::json_text(summary_json(summarize_lap(lap)), 0);
  EXPECT_NE(text.find("\"avgSpeed\":null"), std::string::npos) << text;
  EXPECT_NE(text.find("\"maxSpeed\":50.0"), std::string::npos) << text;
  EXPECT_NE(text.find("\"startFuel\":0.30000001192092896"), std::string::npos) << text;
  EXPECT_NE(text.find("\"sampleCount\":2"), std::string::npos) << text;
}

}  // namespace
}  // namespace sesscan
