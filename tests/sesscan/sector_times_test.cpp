// SPDX-License-Identifier: MIT
#include "sesscan/sector_times.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace sesscan {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Samples 10 ms apart from 1000 ms on, so entry k of a result counts samples times 10.
std::vector<RecordValues> lap_at(const std::vector<float>& pcts) {
  std::vector<RecordValues> lap;
  for (std::size_t i = 0; i < pcts.size(); ++i) {
    RecordValues s;
    s.time_ms = 1000 + 10 * static_cast<std::uint32_t>(i);
    s.lap_dist_pct = pcts[i];
    lap.push_back(s);
  }
  return lap;
}

struct SectorCase {
  std::string name;
  std::vector<float> pcts;
  std::vector<float> boundaries;
  std::vector<std::uint32_t> times;
};

class SectorTimesTest : public ::testing::TestWithParam<SectorCase> {};

TEST_P(SectorTimesTest, SplitsTheLapAtTheBoundaries) {
  const SectorCase& c = GetParam();
  EXPECT_EQ(compute_sector_times(lap_at(c.pcts), c.boundaries), c.times);
}

INSTANTIATE_TEST_SUITE_P(
    Laps, SectorTimesTest,
    ::testing::Values(
        SectorCase{"NoSamples", {}, {0.0f, 0.5f}, {}},
        SectorCase{"NoBoundaries", {0.1f, 0.6f}, {}, {}},
        SectorCase{"OneBoundary", {0.1f, 0.6f}, {0.0f}, {}},
        // A boundary is passed at the first sample at or past it: 0.333 exactly, 0.7 for 0.667.
        SectorCase{"ThreeSectors",
                   {0.001f, 0.2f, 0.333f, 0.5f, 0.7f, 0.999f},
                   {0.0f, 0.333f, 0.667f},
                   {20, 20, 10}},
        // The first sample is its own predecessor, so a lap starting on a boundary never
        // passes it.
        SectorCase{"StartingOnABoundaryDoesNotPassIt", {0.333f, 0.4f, 0.5f}, {0.0f, 0.333f}, {20}},
        SectorCase{
            "BoundaryReachedAndHeld", {0.1f, 0.333f, 0.333f, 0.5f}, {0.0f, 0.333f}, {10, 20}},
        // The first boundary is the lap's start and is never searched for.
        SectorCase{"NoLeadingZero", {0.1f, 0.4f, 0.5f, 0.7f, 0.9f}, {0.333f, 0.667f}, {30, 10}},
        // Just before the line, a boundary just after it counts as passed on the wrap.
        SectorCase{"WrapPassesBoundaryAfterLine",
                   {0.97f, 0.99f, 0.01f, 0.05f, 0.3f, 0.6f, 0.8f},
                   {0.0f, 0.05f, 0.5f},
                   {20, 30, 10}},
        SectorCase{
            "WrapPassesEvenBelowBoundary", {0.95f, 0.02f, 0.03f, 0.5f}, {0.0f, 0.05f}, {10, 20}},
        SectorCase{"NoWrapWhileStillBeforeLine", {0.95f, 0.96f, 0.97f}, {0.0f, 0.05f}, {20}},
        // Only one boundary per sample; 0.7 is then never passed since 0.8 is not below it.
        SectorCase{"OneBoundaryPerSample", {0.4f, 0.5f, 0.8f, 0.9f}, {0.0f, 0.6f, 0.7f}, {20, 10}},
        // The final sector is always appended, even when it is empty.
        SectorCase{"BoundaryAtLastSample", {0.1f, 0.2f, 0.6f}, {0.0f, 0.5f}, {20, 0}},
        SectorCase{"LapCutShort", {0.1f, 0.2f, 0.3f}, {0.0f, 0.5f, 0.75f}, {20}},
        // A lap distance that is not a number fails both comparisons around it.
        SectorCase{"NaNHidesTheCrossing", {0.1f, kNaN, 0.5f, 0.6f}, {0.0f, 0.3f}, {30}}),
    [](const auto& info) { return info.param.name; });

TEST(SectorTimesWrapTest, TimesAreUnsigned32BitDifferences) {
  std::vector<RecordValues> lap = lap_at({0.1f, 0.5f, 0.6f});
  lap[0].time_ms = 4294967290u;
  lap[1].time_ms = 4;  // 10 ms after the first, past the 32-bit limit
  lap[2].time_ms = 14;
  const std::vector<float> boundaries{0.0f, 0.4f};
  EXPECT_EQ(compute_sector_times(lap, boundaries), (std::vector<std::uint32_t>{10, 10}));
}

}  // namespace
}  // namespace sesscan
