// SPDX-License-Identifier: MIT
#include "runpick/lap_samples.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

using runpick::encode_row;
using runpick::RecordValues;
using runpick::SampleRow;

// NaN inputs check that integer members encode NaN as 0, speed keeps NaN and a NaN pedal counts as
// not pressed.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST(LapSamples, ScalesRoundsAndSaturatesAtSixteenBits) {
  struct Check {
    const char* what;
    RecordValues v;
    // A captureless lambda converts to this function pointer, so every row has one type although
    // each reads a different SampleRow member.
    int (*get)(const SampleRow&);
    int expected;
  };
  // Starts from a default RecordValues and applies one setter, so each row changes only the field
  // under test.
  auto with = [](auto setter) {
    RecordValues v;
    setter(v);
    return v;
  };
  // Distance is scaled by 10000, brake and throttle by 1000, steering and accelerations and yaw
  // rate by 100, rpm not at all. Results round half away from zero and clamp to the 16-bit range:
  // 0.99995 gives 9999.5, then 10000; -0.125 gives -12.5, then -13; 0.556 gives 55.6, then 56; 4.0
  // gives 40000, then 32767.
  const Check checks[] = {
      {"d 0.5", with([](RecordValues& v) { v.lap_dist_pct = 0.5f; }),
       [](const SampleRow& s) { return int{s.d}; }, 5000},
      {"d 0.99995 rounds half away", with([](RecordValues& v) { v.lap_dist_pct = 0.99995f; }),
       [](const SampleRow& s) { return int{s.d}; }, 10000},
      {"d 4.0 saturates", with([](RecordValues& v) { v.lap_dist_pct = 4.0f; }),
       [](const SampleRow& s) { return int{s.d}; }, 32767},
      {"b x1000", with([](RecordValues& v) { v.brake = 0.2f; }),
       [](const SampleRow& s) { return int{s.b}; }, 200},
      {"b 40 saturates", with([](RecordValues& v) { v.brake = 40.0f; }),
       [](const SampleRow& s) { return int{s.b}; }, 32767},
      {"th x1000", with([](RecordValues& v) { v.throttle = 0.5f; }),
       [](const SampleRow& s) { return int{s.th}; }, 500},
      {"r 40000 saturates", with([](RecordValues& v) { v.rpm = 40000.0f; }),
       [](const SampleRow& s) { return int{s.r}; }, 32767},
      {"r -40000 saturates", with([](RecordValues& v) { v.rpm = -40000.0f; }),
       [](const SampleRow& s) { return int{s.r}; }, -32768},
      {"r NaN is 0", with([](RecordValues& v) { v.rpm = kNaN; }),
       [](const SampleRow& s) { return int{s.r}; }, 0},
      {"r 7000.5 rounds up", with([](RecordValues& v) { v.rpm = 7000.5f; }),
       [](const SampleRow& s) { return int{s.r}; }, 7001},
      {"st x100", with([](RecordValues& v) { v.steering = -1.234f; }),
       [](const SampleRow& s) { return int{s.st}; }, -123},
      {"la x100", with([](RecordValues& v) { v.lat_accel = 9.81f; }),
       [](const SampleRow& s) { return int{s.la}; }, 981},
      {"la 400 saturates", with([](RecordValues& v) { v.lat_accel = 400.0f; }),
       [](const SampleRow& s) { return int{s.la}; }, 32767},
      {"lo x100", with([](RecordValues& v) { v.long_accel = -0.125f; }),
       [](const SampleRow& s) { return int{s.lo}; }, -13},
      {"yr x100", with([](RecordValues& v) { v.yaw_rate = 0.556f; }),
       [](const SampleRow& s) { return int{s.yr}; }, 56},
      {"g reverse", with([](RecordValues& v) { v.gear = -1; }),
       [](const SampleRow& s) { return int{s.g}; }, -1},
  };
  for (const Check& c : checks) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.get(encode_row(c.v, 0.0)), c.expected);
  }
}

// Speed is rounded to two decimals and kept as float, so 45.678 becomes 45.68f, which widens to
// 45.68000030517578 as a double.
TEST(LapSamples, SpeedIsRoundedToTwoDecimalsInSinglePrecision) {
  RecordValues v;
  v.speed = 45.678f;
  EXPECT_EQ(encode_row(v, 0.0).s, 45.68f);
  EXPECT_EQ(static_cast<double>(encode_row(v, 0.0).s), 45.68000030517578);
  v.speed = kNaN;
  EXPECT_TRUE(std::isnan(encode_row(v, 0.0).s));
}

// The time stamp is (session time - start) in milliseconds, truncated: 0.0166666 s is 16.67 ms,
// giving 16. A negative difference or NaN gives 0, and 5e6 s (5e9 ms) clamps to the largest
// uint32.
TEST(LapSamples, TimeStampIsTruncatedMillisecondsSinceLapStart) {
  const struct {
    double session_time;
    double start_time;
    std::uint32_t ts;
  } cases[] = {
      {100.0166666, 100.0, 16},                  // 16.67 ms truncated, not rounded
      {100.9999, 0.0, 100999},  {5.0, 10.0, 0},  // before the start
      {std::nan(""), 0.0, 0},   {5e6, 0.0, 4294967295u},
  };
  for (const auto& c : cases) {
    RecordValues v;
    v.session_time = c.session_time;
    EXPECT_EQ(encode_row(v, c.start_time).ts, c.ts) << c.session_time << " - " << c.start_time;
  }
}

// Coordinates are scaled by 100000: 52.0786 gives 5207860 and -1.0188 gives -101880. A row has GPS
// only when neither coordinate equals 0.0.
TEST(LapSamples, GpsMembersOnlyWhenBothCoordinatesAreNonZero) {
  RecordValues v;
  v.lat = 52.0786;
  v.lon = -1.0188;
  SampleRow s = encode_row(v, 0.0);
  EXPECT_TRUE(s.gps());
  EXPECT_EQ(s.lt, 5207860);
  EXPECT_EQ(s.ln, -101880);

  v.lat = 0.0;
  v.lon = 7.5;
  EXPECT_FALSE(encode_row(v, 0.0).gps());

  // NaN compares unequal to 0.0, so the row still counts as GPS, but its scaled latitude encodes
  // as 0.
  v.lat = std::nan("");  // NaN is not 0.0
  s = encode_row(v, 0.0);
  EXPECT_TRUE(s.gps());
  EXPECT_EQ(s.lt, 0);

  v.lat = 1e9;  // beyond 32 bits once scaled
  EXPECT_EQ(encode_row(v, 0.0).lt, INT32_MAX);
}

TEST(LapSamples, GearIsTheFirstByteOfTheChannel) {
  // Gear stored as a 32-bit integer 258 (bytes 02 01 00 00) reads 2; -1 reads -1.
  using ibt::channel_index;
  runpick::SampleChannels channels{};
  channels[channel_index(runpick::kChannels, "Gear")] = ibt::ChannelHandle{4, 2};
  // Declared float, read as 8 bytes.
  channels[channel_index(runpick::kChannels, "SessionTime")] = ibt::ChannelHandle{8, 4};
  // The record is 16 bytes: the gear's four bytes go at offset 4 and the double session time at
  // offset 8, matching the first value of each handle.
  std::vector<unsigned char> record(16, 0);
  const std::int32_t gear = 258;
  const double time = 12.5;
  std::memcpy(record.data() + 4, &gear, 4);
  std::memcpy(record.data() + 8, &time, 8);
  RecordValues v = runpick::read_record_values(record, channels);
  EXPECT_EQ(v.gear, 2);
  EXPECT_EQ(v.session_time, 12.5);

  const std::int32_t reverse = -1;
  std::memcpy(record.data() + 4, &reverse, 4);
  EXPECT_EQ(runpick::read_record_values(record, channels).gear, -1);
}

TEST(LapSamples, PedalClassificationThresholds) {
  using runpick::PedalState;
  const struct {
    float brake, throttle;
    PedalState state;
  } cases[] = {
      {0.05f, 0.5f, PedalState::Throttle}, {0.2f, 1.0f, PedalState::Braking},
      {0.1f, 0.0f, PedalState::Coasting},  {0.1f, 0.1f, PedalState::Coasting},
      {0.0f, 0.11f, PedalState::Throttle}, {kNaN, 0.5f, PedalState::Throttle},
      {kNaN, kNaN, PedalState::Coasting},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(runpick::classify_pedals(c.brake, c.throttle), c.state)
        << c.brake << " / " << c.throttle;
  }
}

// Maximum speed is rounded to two decimals (45.678 gives 45.68), and rpm keeps its raw maximum. G
// values drop the sign and round to two decimals: -19.62 gives 2.0 and -30 gives 3.06. With one
// record in each pedal state, every share is 1/3, which gives 33.
TEST(LapSummary, RoundsMaximaAndPercentages) {
  runpick::LapTotals stats;
  auto record = [](float speed, float rpm, float lat, float lon, float brake, float throttle) {
    RecordValues v;
    v.speed = speed;
    v.rpm = rpm;
    v.lat_accel = lat;
    v.long_accel = lon;
    v.brake = brake;
    v.throttle = throttle;
    return v;
  };
  stats.add(record(45.678f, 40000.0f, -19.62f, 4.0f, 0.2f, 0.0f));  // braking
  stats.add(record(20.0f, kNaN, 9.81f, -30.0f, 0.0f, 0.9f));        // throttle
  stats.add(record(kNaN, 100.0f, 0.0f, 0.0f, 0.0f, 0.0f));          // coasting
  EXPECT_EQ(stats.brake_count + stats.throttle_count + stats.coast_count, 3u);

  const runpick::LapSummary s = runpick::summarize_lap(stats, 3);
  EXPECT_EQ(s.max_speed, 45.68f);
  EXPECT_TRUE(std::isnan(s.avg_speed));  // a NaN speed enters the sum
  EXPECT_EQ(s.max_rpm, 40000);           // not saturated at 16 bits
  EXPECT_EQ(s.max_lat_g, 2.0f);
  EXPECT_EQ(s.max_long_g, 3.06f);
  EXPECT_EQ(s.brake_pct, 33);
  EXPECT_EQ(s.throttle_pct, 33);
  EXPECT_EQ(s.coast_pct, 33);
}

// Maxima start at zero, so negative speed and rpm leave them at 0 while the average stays -5.
// Records with no pedal pressed are all coasting.
TEST(LapSummary, NegativeValuesKeepTheZeroStart) {
  runpick::LapTotals stats;
  RecordValues v;
  v.speed = -5.0f;
  v.rpm = -1.0f;
  stats.add(v);
  stats.add(v);
  const runpick::LapSummary s = runpick::summarize_lap(stats, 2);
  EXPECT_EQ(s.max_speed, 0.0f);
  EXPECT_EQ(s.max_rpm, 0);
  EXPECT_EQ(s.avg_speed, -5.0f);
  EXPECT_EQ(s.coast_pct, 100);
  EXPECT_EQ(s.brake_pct, 0);
}

TEST(LapSummary, PercentagesAreRoundedSeparately) {
  // 1/6, 1/6 and 4/6 of the records round to 17, 17 and 67, which add up to 101.
  runpick::LapTotals stats;
  stats.brake_count = 1;
  stats.throttle_count = 1;
  stats.coast_count = 4;
  // The second argument is the record count that the percentages divide by, here 1 + 1 + 4.
  const runpick::LapSummary s = runpick::summarize_lap(stats, 6);
  EXPECT_EQ(s.brake_pct, 17);
  EXPECT_EQ(s.throttle_pct, 17);
  EXPECT_EQ(s.coast_pct, 67);
}

}  // namespace
