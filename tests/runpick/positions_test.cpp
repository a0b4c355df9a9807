// SPDX-License-Identifier: MIT
#include "runpick/positions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

using runpick::GpsBounds;
using runpick::LapPath;
using runpick::SampleRow;

// This text replaces the track-size line when the path cannot be scaled.
constexpr const char* kWarning =
    "Warning: Could not calculate dead reckoning positions (scale too small)\n";

// Writes normalised x and y into rows from the path, then returns the scale line or warning, plus
// any GPS line.
std::string positions_text(const LapPath& path, const GpsBounds& gps,
                           std::span<runpick::SampleRow> rows) {
  return runpick::position_lines(runpick::normalise_positions(path, rows), gps);
}

// Each advance adds one point, so the path has `records` points, all driven with the same yaw, yaw
// rate and speed.
LapPath drive(int records, double yaw, double yaw_rate, double speed) {
  LapPath path;
  for (int i = 0; i < records; ++i) path.advance(yaw, yaw_rate, speed);
  return path;
}

// Each record moves speed/60 metres: 30 m/s gives 0.5 m steps at x 0.5 to 2.5, a 2.0 m extent.
// Normalised x runs from 0 at the first point to 100 at the last.
TEST(DeadReckoning, StraightLineAtConstantSpeed) {
  const double v = 30.0;
  const LapPath path = drive(5, 0.0, 0.0, v);
  ASSERT_EQ(path.points.size(), 5u);
  for (int i = 0; i < 5; ++i) {
    EXPECT_DOUBLE_EQ(path.points[i].x, (i + 1) * v / 60.0) << i;  // the first point is one step out
    EXPECT_EQ(path.points[i].y, 0.0) << i;
  }
  std::vector<SampleRow> samples(5);
  EXPECT_EQ(positions_text(path, GpsBounds{}, samples), "Dead reckoning: track size 2.0m x 0.0m\n");
  const int xs[] = {0, 25, 50, 75, 100};
  for (int i = 0; i < 5; ++i) {
    EXPECT_TRUE(samples[i].has_position());
    EXPECT_EQ(samples[i].x, xs[i]);
    EXPECT_EQ(samples[i].y, 0);
  }
}

// The heading turns by yaw rate/60 before each step. Turning -pi/2 on the second record puts it at
// (1, 1), and the third record reaches (2, 1).
TEST(DeadReckoning, YawOnlyOnTheFirstRecordThenYawRate) {
  LapPath path;
  path.advance(std::numbers::pi / 2, 6.0, 60.0);  // heading pi/2; this record's rate is ignored
  path.advance(100.0, -std::numbers::pi / 2 * 60.0, 60.0);  // yaw ignored; turns back to 0
  path.advance(100.0, 0.0, 60.0);
  EXPECT_NEAR(path.points[0].x, 0.0, 1e-12);
  EXPECT_DOUBLE_EQ(path.points[0].y, 1.0);
  EXPECT_NEAR(path.points[1].x, 1.0, 1e-12);
  EXPECT_NEAR(path.points[2].x, 2.0, 1e-12);
  EXPECT_DOUBLE_EQ(path.points[2].y, 1.0);
}

// 119 steps of 0.5 m along the diagonal span 119 × 0.354 m, which is 42.1 m on each axis. Both
// axes share one scale, so x equals y throughout.
TEST(DeadReckoning, DiagonalKeepsItsShape) {
  // 120 records at 30 m/s, heading pi/4: 0.5 m per record along the diagonal.
  const LapPath path = drive(120, std::numbers::pi / 4, 0.0, 30.0);
  std::vector<SampleRow> samples(120);
  EXPECT_EQ(positions_text(path, GpsBounds{}, samples),
            "Dead reckoning: track size 42.1m x 42.1m\n");
  EXPECT_EQ(samples.front().x, 0);
  EXPECT_EQ(samples.front().y, 0);
  EXPECT_EQ(samples.back().x, 100);
  EXPECT_EQ(samples.back().y, 100);
  for (const SampleRow& s : samples) EXPECT_EQ(s.x, s.y);
}

// One scale serves both axes: the 2 m side maps to 100, so the 1 m side reaches only 50.
TEST(DeadReckoning, ShorterSideScalesWithTheLongerOne) {
  // 2 m east, then 1 m north: the box is 2 m by 1 m, so y runs only up to 50.
  LapPath path;
  path.advance(0.0, 0.0, 60.0);                          // (1, 0)
  path.advance(0.0, 0.0, 60.0);                          // (2, 0)
  path.advance(0.0, 0.0, 60.0);                          // (3, 0)
  path.advance(0.0, std::numbers::pi / 2 * 60.0, 60.0);  // (3, 1)
  std::vector<SampleRow> samples(4);
  EXPECT_EQ(positions_text(path, GpsBounds{}, samples), "Dead reckoning: track size 2.0m x 1.0m\n");
  EXPECT_EQ(samples[0].x, 0);
  EXPECT_EQ(samples[3].x, 100);
  EXPECT_EQ(samples[3].y, 50);
}

// Scaling fails when the longer side is at most 1 m or no point is finite. In that case every row
// is left without a position. Three 0.5 m steps span exactly 1.0 m, which fails.
TEST(DeadReckoning, TooSmallToScale) {
  struct Case {
    const char* what;
    LapPath path;
  };
  LapPath box;  // (0, 0), (0.8, 0), (0.8, 0.9)
  box.advance(0.0, 0.0, 0.0);
  box.advance(0.0, 0.0, 48.0);
  box.advance(0.0, std::numbers::pi / 2 * 60.0, 54.0);
  const Case cases[] = {
      {"standing still", drive(10, 0.0, 0.0, 0.0)},
      {"exactly 1 m", drive(3, 0.0, 0.0, 30.0)},
      {"0.8 m by 0.9 m", box},
      {"no finite point", drive(3, std::nan(""), 0.0, 30.0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<SampleRow> samples(c.path.points.size());
    EXPECT_EQ(positions_text(c.path, GpsBounds{}, samples), kWarning);
    for (const SampleRow& s : samples) EXPECT_FALSE(s.has_position());
  }
}

// The GPS line follows even the warning, with six decimals; the NaN latitude sets has_gps but
// moves no bound.
TEST(GpsBounds, CollectsBoundsAndAddsTheGpsLine) {
  GpsBounds gps;
  gps.add(47.2381, 8.6112);
  gps.add(47.23305615115128, 8.627997302702713);
  gps.add(std::nan(""), 8.62);  // counts as GPS, changes no latitude bound
  EXPECT_TRUE(gps.has_gps);
  EXPECT_EQ(gps.min_lat, 47.23305615115128);
  EXPECT_EQ(gps.max_lat, 47.2381);
  EXPECT_EQ(gps.min_lon, 8.6112);
  EXPECT_EQ(gps.max_lon, 8.627997302702713);

  std::vector<SampleRow> samples(3);
  EXPECT_EQ(
      positions_text(drive(3, 0.0, 0.0, 0.0), gps, samples),
      std::string(kWarning) + "GPS bounds: lat 47.233056 to 47.238100, lon 8.611200 to 8.627997\n");
}

}  // namespace
