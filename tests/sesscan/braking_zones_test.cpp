// SPDX-License-Identifier: MIT
#include "sesscan/braking_zones.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "ibt/json_writer.h"
#include "sesscan/session_document.h"

namespace sesscan {
namespace {

// Quiet NaN checks that comparisons against NaN never select or count a sample.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Sample i lies at lap_dist_pct i, so positions read back as sample indices; samples are 16 ms
// apart from 1000 ms on.
RecordValues sample_at(std::size_t i, float brake) {
  RecordValues s;
  // At 16 ms per sample, a 12-sample zone spans 11 × 16 = 176 ms, the duration checked further
  // down.
  s.time_ms = 1000 + 16 * static_cast<std::uint32_t>(i);
  s.lap_dist_pct = static_cast<float>(i);
  s.brake = brake;
  return s;
}

std::vector<RecordValues> lap_from_brakes(const std::vector<float>& brakes) {
  std::vector<RecordValues> lap;
  for (std::size_t i = 0; i < brakes.size(); ++i) lap.push_back(sample_at(i, brakes[i]));
  return lap;
}

/// A zone of n samples braking at 0.5.
std::vector<RecordValues> braking_lap(std::size_t n) {
  return lap_from_brakes(std::vector<float>(n, 0.5f));
}

BrakingZone only_zone(const std::vector<RecordValues>& lap) {
  const std::vector<BrakingZone> zones = detect_braking_zones(lap);
  // A wrong count is reported as a failure, but a value is still returned (a default zone when
  // none was found), so callers never index an empty vector.
  EXPECT_EQ(zones.size(), 1u);
  return zones.empty() ? BrakingZone{} : zones.front();
}

// ---- Runs, merging, numbering and the minimum length -------------------------------------------

struct Segment {
  // One stretch of count samples, braking at 0.7 when braking is true and at 0.0 otherwise.
  bool braking;
  std::size_t count;
};
// Single-letter names keep the segment tables below narrow.
constexpr bool B = true;
constexpr bool off = false;

struct ExpectedZone {
  // The zone number plus the indices of its first and last sample. Because lap_dist_pct equals the
  // index, these compare directly with startDistPct and endDistPct.
  std::uint32_t number;
  std::size_t first;
  std::size_t last;
};

struct RunCase {
  std::string name;
  std::vector<Segment> segments;
  std::vector<ExpectedZone> zones;
};

class ZoneRunsTest : public ::testing::TestWithParam<RunCase> {};

TEST_P(ZoneRunsTest, FindsMergesNumbersAndFiltersRuns) {
  std::vector<float> brakes;
  for (const Segment& seg : GetParam().segments)
    brakes.insert(brakes.end(), seg.count, seg.braking ? 0.7f : 0.0f);
  const std::vector<BrakingZone> zones = detect_braking_zones(lap_from_brakes(brakes));

  const std::vector<ExpectedZone>& want = GetParam().zones;
  ASSERT_EQ(zones.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(zones[i].zoneNumber, want[i].number);
    EXPECT_EQ(zones[i].startDistPct, static_cast<float>(want[i].first));
    EXPECT_EQ(zones[i].endDistPct, static_cast<float>(want[i].last));
  }
}

// A zone needs at least 12 samples. A gap of fewer than 30 non-braking samples joins two runs, and
// the joined run includes the gap: 6 + 29 + 6 samples give one zone from 0 to 40. Chained merges
// measure each gap from the end of the merged run, so 4 + 29 + 1 + 29 + 4 samples give 0 to 66.
// Discarded runs still take a number, so the zones can start at 2 or 3. A run still open at the
// lap end closes at the last sample.
INSTANTIATE_TEST_SUITE_P(
    Laps, ZoneRunsTest,
    ::testing::Values(
        RunCase{"EmptyLap", {}, {}}, RunCase{"BrakingThroughout", {{B, 12}}, {{1, 0, 11}}},
        RunCase{"ElevenSamplesAreTooShort", {{off, 3}, {B, 11}, {off, 40}}, {}},
        RunCase{"TwelveSamplesMakeAZone", {{off, 3}, {B, 12}, {off, 40}}, {{1, 3, 14}}},
        // The gap samples belong to the merged run, so two short runs make one zone.
        RunCase{"GapOf29Merges", {{B, 6}, {off, 29}, {B, 6}}, {{1, 0, 40}}},
        RunCase{"GapOf30Separates", {{B, 12}, {off, 30}, {B, 12}}, {{1, 0, 11}, {2, 42, 53}}},
        RunCase{"SeparateShortRunsAreBothDiscarded", {{B, 6}, {off, 30}, {B, 6}}, {}},
        RunCase{"DiscardedRunsAreCounted",
                {{B, 5}, {off, 40}, {B, 40}, {off, 40}, {B, 20}},
                {{2, 45, 84}, {3, 125, 144}}},
        RunCase{"MergesChainFromTheMergedEnd",
                {{B, 4}, {off, 29}, {B, 1}, {off, 29}, {B, 4}, {off, 10}},
                {{1, 0, 66}}},
        RunCase{"RunOpenAtTheEnd", {{off, 50}, {B, 12}}, {{1, 50, 61}}},
        RunCase{"TwoDiscardedThenAZone",
                {{B, 11}, {off, 30}, {B, 11}, {off, 30}, {B, 12}},
                {{3, 82, 93}}}),
    [](const auto& info) { return info.param.name; });

TEST(BrakingZonesTest, BrakingThresholdIsInclusiveAndNaNDoesNotBrake) {
  const float below = std::nextafter(0.05f, 0.0f);
  // Exactly 0.05 counts as braking, the next float below it does not, and NaN fails the
  // comparison.
  EXPECT_EQ(detect_braking_zones(lap_from_brakes(std::vector<float>(12, 0.05f))).size(), 1u);
  EXPECT_EQ(detect_braking_zones(lap_from_brakes(std::vector<float>(12, below))).size(), 0u);
  EXPECT_EQ(detect_braking_zones(lap_from_brakes(std::vector<float>(12, kNaN))).size(), 0u);
}

// ---- Peak, release and the two phases ----------------------------------------------------------

struct ReleaseCase {
  std::string name;
  std::vector<float> brakes;  // one zone, all braking
  std::size_t peak;
  std::size_t release;
  float avg_initial;  // 32-bit sums in sample order, divided by the count
  float avg_trail;
};

class ZoneReleaseTest : public ::testing::TestWithParam<ReleaseCase> {};

TEST_P(ZoneReleaseTest, SplitsTheZoneAtTheReleaseSample) {
  const ReleaseCase& c = GetParam();
  const BrakingZone z = only_zone(lap_from_brakes(c.brakes));
  const std::size_t last = c.brakes.size() - 1;
  EXPECT_EQ(z.maxBrake, c.brakes[c.peak]);
  EXPECT_EQ(z.peakBrakeDistPct, static_cast<float>(c.peak));
  // Here the zone starts at 0, so the initial phase ends at the release index, and the trail phase
  // covers the distance from the release to the last sample.
  EXPECT_EQ(z.initialBrakeDistPct, static_cast<float>(c.release));
  EXPECT_EQ(z.trailBrakeDistPct, static_cast<float>(last - c.release));
  EXPECT_EQ(z.avgInitialBrake, c.avg_initial);
  EXPECT_EQ(z.avgTrailBrake, c.avg_trail);
}

// With release at the peak (index 2), the initial average is (0.5 + 0.5 + 0.8) / 3 = 0.6 and the
// trail average is 3.3 / 9 ≈ 0.3667. When release is the last sample, the trail phase is empty and
// its average is 0 rather than a division by zero.
INSTANTIATE_TEST_SUITE_P(
    Zones, ZoneReleaseTest,
    ::testing::Values(
        // Peak is the first of two equal maxima; 0.2 before the peak does not release; 0.4
        // after the release belongs to the trail phase.
        ReleaseCase{"FirstDropBelowThresholdAfterPeak",
                    {0.2f, 0.6f, 0.9f, 0.9f, 0.5f, 0.25f, 0.4f, 0.1f, 0.06f, 0.05f, 0.05f, 0.05f},
                    2,
                    5,
                    0.5583333373069763f,
                    0.11833333969116211f},
        // 0.3 itself is not below the release threshold.
        ReleaseCase{"NeverBelowThresholdReleasesAtPeak",
                    {0.5f, 0.5f, 0.8f, 0.6f, 0.5f, 0.4f, 0.3f, 0.3f, 0.3f, 0.3f, 0.3f, 0.3f},
                    2,
                    2,
                    0.5999999642372131f,
                    0.36666664481163025f},
        ReleaseCase{"PeakBelowThresholdReleasesAtPeak",
                    {0.1f, 0.1f, 0.1f, 0.2f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f},
                    3,
                    3,
                    0.125f,
                    0.10000000894069672f},
        ReleaseCase{"ReleaseAtLastSampleLeavesNoTrail",
                    {0.8f, 0.8f, 0.8f, 0.8f, 0.8f, 0.8f, 0.8f, 0.8f, 0.8f, 0.8f, 0.8f, 0.1f},
                    0,
                    11,
                    0.7416667938232422f,
                    0.0f}),
    [](const auto& info) { return info.param.name; });

// ---- The mrp sample ----------------------------------------------------------------------------

struct MrpCase {
  std::string name;
  std::vector<float> yaw_rates;  // the rest of the 12-sample zone is 0
  std::size_t mrp;
  float yaw_rate;
};

class ZoneMrpTest : public ::testing::TestWithParam<MrpCase> {};

TEST_P(ZoneMrpTest, TakesTheFirstSampleOfLargestAbsoluteYawRate) {
  const MrpCase& c = GetParam();
  std::vector<RecordValues> lap = braking_lap(12);
  // Every sample gets its own speed, brake, throttle and steering, so each mrp field shows which
  // sample was chosen. The steps 0.03125, 0.0625 and 0.5 are powers of two, so the values are
  // exact and EXPECT_EQ can compare them; brake stays at or above 0.5, so the zone is kept.
  for (std::size_t i = 0; i < lap.size(); ++i) {
    lap[i].yaw_rate = i < c.yaw_rates.size() ? c.yaw_rates[i] : 0.0f;
    lap[i].speed = 100.0f - static_cast<float>(i);
    lap[i].brake = 0.5f + 0.03125f * static_cast<float>(i);
    lap[i].throttle = 0.0625f * static_cast<float>(i);
    lap[i].steering = -0.5f * static_cast<float>(i) - 0.25f;
  }
  const BrakingZone z = only_zone(lap);
  const RecordValues& m = lap[c.mrp];
  // mrpYawRate holds the absolute value: 0.8 when the chosen rate is -0.8.
  EXPECT_EQ(z.mrpYawRate, c.yaw_rate);
  EXPECT_EQ(z.mrpDistPct, static_cast<float>(c.mrp));
  EXPECT_EQ(z.mrpSpeed, m.speed);
  EXPECT_EQ(z.mrpBrake, m.brake);
  EXPECT_EQ(z.mrpThrottle, m.throttle);
  EXPECT_EQ(z.steeringAtMrp, m.steering);  // with its sign
}

// Of two equal absolute rates the first wins, so -0.8 at index 1 beats 0.8 at index 2. NaN at
// index 0 loses even to 0.0, and when every rate is 0 the first sample is chosen.
INSTANTIATE_TEST_SUITE_P(
    Zones, ZoneMrpTest,
    ::testing::Values(MrpCase{"NoRotationMeansFirstSample", {}, 0, 0.0f},
                      MrpCase{
                          "NegativeRateWinsTieAsAbsoluteValue", {0.1f, -0.8f, 0.8f, 0.3f}, 1, 0.8f},
                      MrpCase{"NaNNeverWins", {kNaN, 0.0f, 0.2f}, 2, 0.2f}),
    [](const auto& info) { return info.param.name; });

// ---- Gears
// ---------------------------------------------------------------------------------------

struct GearCase {
  std::string name;
  std::vector<std::int32_t> gears;  // the last gear is held to the end of the 12-sample zone
  std::int8_t entry;
  std::int8_t exit;
  std::uint8_t changes;
};

class ZoneGearTest : public ::testing::TestWithParam<GearCase> {};

TEST_P(ZoneGearTest, CountsChangesAndKeepsLowEightBits) {
  const GearCase& c = GetParam();
  std::vector<RecordValues> lap = braking_lap(12);
  for (std::size_t i = 0; i < lap.size(); ++i) {
    // Repeats the last listed gear for the remaining samples.
    lap[i].gear = c.gears[std::min(i, c.gears.size() - 1)];
  }
  const BrakingZone z = only_zone(lap);
  EXPECT_EQ(z.gearAtEntry, c.entry);
  EXPECT_EQ(z.gearAtExit, c.exit);
  EXPECT_EQ(z.gearChanges, c.changes);
}

// Entry and exit keep only the low eight bits, read as a signed byte: 258 gives 2, 255 gives -1
// and -129 gives 127. DownAndUp changes 3 to 2 and back, which counts as two changes.
INSTANTIATE_TEST_SUITE_P(
    Zones, ZoneGearTest,
    ::testing::Values(GearCase{"DownAndUp", {3, 3, 2, 2, 3}, 3, 3, 2},
                      GearCase{"Reverse", {-1, -1, 0, 1}, -1, 1, 2},
                      // The change is counted on the full gear value, not on its low 8 bits.
                      GearCase{"SameLowBitsStillChange", {258, 2}, 2, 2, 1},
                      GearCase{"LowBitsAreSigned", {255, -129}, -1, 127, 1}),
    [](const auto& info) { return info.param.name; });

TEST(BrakingZonesTest, GearChangeCounterWrapsAfter255) {
  for (const auto& [samples, changes] : {std::pair<std::size_t, int>{257, 0}, {258, 1}}) {
    std::vector<RecordValues> lap = braking_lap(samples);
    // Alternating gears change at every step, so n samples give n - 1 changes; the 8-bit counter
    // turns 256 into 0 and 257 into 1.
    for (std::size_t i = 0; i < lap.size(); ++i) lap[i].gear = i % 2 == 0 ? 1 : 2;
    EXPECT_EQ(only_zone(lap).gearChanges, changes) << samples << " samples";
  }
}

// ---- Speeds, time and accelerations ------------------------------------------------------------

TEST(BrakingZonesTest, SpeedsDurationAndPeakAccelerations) {
  std::vector<RecordValues> lap = braking_lap(12);
  for (RecordValues& s : lap) s.speed = 40.0f;
  lap[0].speed = 50.3f;
  lap[6].speed = 20.1f;
  lap[7].speed = 20.1f;
  lap[11].speed = 30.0f;
  lap[3].long_accel = -12.0f;
  lap[4].long_accel = 5.0f;
  lap[5].lat_accel = 7.0f;
  lap[6].lat_accel = -3.0f;
  lap[8].steering = 0.5f;
  lap[9].steering = -1.5f;

  // Entry is the first sample's speed, exit the last sample's and min the lowest. decelRateAvg is
  // (50.3 - 20.1) divided by the 0.176 s duration. The peaks come from the -12 long, 7 lateral and
  // -1.5 steering samples.
  const BrakingZone z = only_zone(lap);
  EXPECT_EQ(z.entrySpeed, 50.3f);
  EXPECT_EQ(z.minSpeed, 20.1f);
  EXPECT_EQ(z.exitSpeed, 30.0f);
  EXPECT_EQ(z.duration, 0.176f);                  // 176 ms
  EXPECT_EQ(z.decelRateAvg, 171.5908966064453f);  // (50.3 - 20.1) / 0.176 in 32 bits
  EXPECT_EQ(z.decelRatePeak, 12.0f);              // absolute, not divided
  EXPECT_EQ(z.peakLongG, 1.2232415676116943f);    // 12 / 9.81 in 32 bits
  EXPECT_EQ(z.peakLatG, 0.7135575413703918f);     // 7 / 9.81 in 32 bits
  EXPECT_EQ(z.peakSteering, 1.5f);
}

TEST(BrakingZonesTest, DurationUsesUnsigned32BitDifference) {
  std::vector<RecordValues> lap = braking_lap(12);
  lap[0].speed = 10.0f;
  for (RecordValues& s : lap) s.time_ms = 5000;
  BrakingZone z = only_zone(lap);
  // With equal times the duration is 0, and decelRateAvg is reported as 0 instead of dividing by
  // zero.
  EXPECT_EQ(z.duration, 0.0f);
  EXPECT_EQ(z.decelRateAvg, 0.0f);

  lap.back().time_ms = 4995;  // 2^32 - 5 ms, which is 4294967296 as a 32-bit float
  z = only_zone(lap);
  // The 32-bit float 4294967296 divided by 1000 rounds to 4294967.5 in float.
  EXPECT_EQ(z.duration, 4294967.5f);
}

TEST(BrakingZonesTest, ActivationPercentages) {
  struct Case {
    std::size_t samples;
    std::size_t active;
    float pct;  // (count / samples) * 100 in 32 bits
  };
  // One of 12 gives 8.333333969116211, the float result. ABS flags go on the first samples and TC
  // flags on the last, and both are counted over the whole zone.
  for (const Case& c : {Case{24, 6, 25.0f}, Case{12, 1, 8.333333969116211f}, Case{12, 0, 0.0f},
                        Case{12, 12, 100.0f}}) {
    std::vector<RecordValues> lap = braking_lap(c.samples);
    for (std::size_t i = 0; i < c.active; ++i) {
      lap[i].abs_active = true;
      lap[lap.size() - 1 - i].tc_active = true;
    }
    const BrakingZone z = only_zone(lap);
    EXPECT_EQ(z.absActivationPct, c.pct) << c.active << " of " << c.samples;
    EXPECT_EQ(z.tcActivationPct, c.pct) << c.active << " of " << c.samples;
  }
}

TEST(BrakingZonesTest, SpeedsThatAreNotNumbersKeepTheStartingMinimum) {
  std::vector<RecordValues> lap = braking_lap(12);
  // NaN speeds fail every comparison, so the minimum keeps its starting value (the largest finite
  // float), while the NaN-derived fields are written as JSON null.
  for (RecordValues& s : lap) s.speed = kNaN;
  const std::string text = ibt::json_text(braking_zones_json(detect_braking_zones(lap)), 0);
  EXPECT_NE(text.find("\"minSpeed\":3.4028234663852886e+38"), std::string::npos) << text;
  EXPECT_NE(text.find("\"entrySpeed\":null"), std::string::npos) << text;
  EXPECT_NE(text.find("\"decelRateAvg\":null"), std::string::npos) << text;
}

// ---- JSON
// ----------------------------------------------------------------------------------------

TEST(BrakingZonesJsonTest, EmptyListIsAnEmptyArray) {
  // An empty list is written as [] even with indentation 2.
  EXPECT_EQ(ibt::json_text(braking_zones_json({}), 2), "[]");
}

TEST(BrakingZonesJsonTest, ZoneObjectHasAll29MembersInKeyOrder) {
  // Each field gets its own value, so a misplaced member shows in the text.
  BrakingZone z;
  z.zoneNumber = 2;
  z.startDistPct = 0.25f;
  z.endDistPct = 0.5f;
  z.maxBrake = 1.0f;
  z.peakBrakeDistPct = 0.375f;
  z.entrySpeed = 60.0f;
  z.minSpeed = 20.0f;
  z.exitSpeed = 25.0f;
  z.duration = 2.5f;
  z.initialBrakeDistPct = 0.125f;
  z.trailBrakeDistPct = 0.0625f;
  z.avgInitialBrake = 0.75f;
  z.avgTrailBrake = 0.0f;
  z.mrpDistPct = 0.4375f;
  z.mrpYawRate = 0.5f;
  z.mrpSpeed = 22.0f;
  z.mrpBrake = 0.05f;
  z.mrpThrottle = 0.0f;
  z.decelRateAvg = 16.0f;
  z.decelRatePeak = 18.0f;
  z.peakLatG = 1.5f;
  z.peakLongG = 2.0f;
  z.absActivationPct = 25.0f;
  z.tcActivationPct = kNaN;
  z.steeringAtMrp = -0.5f;
  z.peakSteering = 1.0f;
  z.gearAtEntry = 4;
  z.gearAtExit = -1;
  z.gearChanges = 3;

  // Keys come in alphabetical order and NaN becomes null. The float 0.05 is written with the
  // digits of its exact value widened to double, 0.05000000074505806.
  EXPECT_EQ(ibt::json_text(braking_zones_json({z}), 0),
            "[{\"absActivationPct\":25.0,\"avgInitialBrake\":0.75,\"avgTrailBrake\":0.0,"
            "\"decelRateAvg\":16.0,\"decelRatePeak\":18.0,\"duration\":2.5,\"endDistPct\":0.5,"
            "\"entrySpeed\":60.0,\"exitSpeed\":25.0,\"gearAtEntry\":4,\"gearAtExit\":-1,"
            "\"gearChanges\":3,\"initialBrakeDistPct\":0.125,\"maxBrake\":1.0,\"minSpeed\":20.0,"
            "\"mrpBrake\":0.05000000074505806,\"mrpDistPct\":0.4375,\"mrpSpeed\":22.0,"
            "\"mrpThrottle\":0.0,\"mrpYawRate\":0.5,\"peakBrakeDistPct\":0.375,\"peakLatG\":1.5,"
            "\"peakLongG\":2.0,\"peakSteering\":1.0,\"startDistPct\":0.25,\"steeringAtMrp\":-0.5,"
            "\"tcActivationPct\":null,\"trailBrakeDistPct\":0.0625,\"zoneNumber\":2}]");
}

}  // namespace
}  // namespace sesscan
