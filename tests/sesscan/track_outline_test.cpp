// SPDX-License-Identifier: MIT
#include "sesscan/track_outline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "ibt/json_writer.h"
#include "sesscan/session_document.h"

namespace sesscan {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

/// n records at a constant speed, yaw and yaw rate; record i lies at lap_dist_pct i, so a
/// point's distPct names the record it was taken from.
std::vector<OutlineInput> drive(std::size_t n, float speed, float yaw, float yaw_rate) {
  std::vector<OutlineInput> records(n);
  for (std::size_t i = 0; i < n; ++i) {
    records[i] = OutlineInput{speed, static_cast<float>(i), yaw_rate, yaw};
  }
  return records;
}

// ---- Thinning out ------------------------------------------------------------------------------

struct StrideCase {
  std::size_t records;
  std::size_t stride;
  std::size_t points;
};

class OutlineStrideTest : public ::testing::TestWithParam<StrideCase> {};

TEST_P(OutlineStrideTest, KeepsEveryStrideThRecordFromTheFirst) {
  const StrideCase& c = GetParam();
  // 1 m per record along the diagonal: both extents are well above 1 m.
  const std::optional<TrackOutline> outline =
      build_track_outline(drive(c.records, 60.0f, 0.785f, 0.0f), 3, "");
  ASSERT_TRUE(outline.has_value());
  ASSERT_EQ(outline->points.size(), c.points);
  for (std::size_t j = 0; j < c.points; ++j) {
    ASSERT_EQ(outline->points[j].distPct, static_cast<float>(j * c.stride)) << j;
  }
}

INSTANTIATE_TEST_SUITE_P(RecordCounts, OutlineStrideTest,
                         ::testing::Values(StrideCase{3600, 4, 900}, StrideCase{1600, 2, 800},
                                           StrideCase{1599, 1, 1599}, StrideCase{2401, 3, 801},
                                           StrideCase{800, 1, 800}, StrideCase{799, 1, 799},
                                           StrideCase{100, 1, 100}),
                         [](const auto& info) { return std::to_string(info.param.records); });

// ---- Rejection ---------------------------------------------------------------------------------

struct RejectCase {
  std::string name;
  std::size_t records;
  float speed;
  float yaw;
  float yaw_rate;
};

class OutlineRejectTest : public ::testing::TestWithParam<RejectCase> {};

TEST_P(OutlineRejectTest, GivesNoOutline) {
  const RejectCase& c = GetParam();
  EXPECT_FALSE(build_track_outline(drive(c.records, c.speed, c.yaw, c.yaw_rate), 1, "GP"));
}

INSTANTIATE_TEST_SUITE_P(
    Paths, OutlineRejectTest,
    ::testing::Values(RejectCase{"TooFewRecords", 99, 60.0f, 0.785f, 0.0f},
                      RejectCase{"Stationary", 500, 0.0f, 0.785f, 0.5f},
                      RejectCase{"StraightAlongX", 500, 60.0f, 0.0f, 0.0f},
                      RejectCase{"WideButFlat", 100, 60.0f, 0.005f, 0.0f},     // 99 m by 0.5 m
                      RejectCase{"TallButNarrow", 100, 60.0f, 1.5658f, 0.0f},  // 0.5 m by 99 m
                      RejectCase{"SmallerThanAMetre", 100, 0.6f, 0.785f, 0.0f},
                      // No position is a number, so the extents stay at -infinity.
                      RejectCase{"SpeedNotANumber", 200, kNaN, 0.785f, 0.0f}),
    [](const auto& info) { return info.param.name; });

// ---- Geometry ----------------------------------------------------------------------------------

TEST(TrackOutlineTest, FirstPointIsOneStepFromTheOriginAfterTheFirstTurn) {
  // 30 m/s with 2 rad/s from a yaw of -2: an arc of radius 15 m over 120 records. The expected
  // values come from an independent 64-bit evaluation of the path with dt = 1/60, the heading
  // advanced before each step.
  const std::optional<TrackOutline> outline =
      build_track_outline(drive(120, 30.0f, -2.0f, 2.0f), 1, "");
  ASSERT_TRUE(outline.has_value());
  EXPECT_DOUBLE_EQ(outline->points[0].x, 0.03548363744053223);
  EXPECT_DOUBLE_EQ(outline->points[0].y, 0.6850748109753116);
  EXPECT_EQ(outline->points[0].distPct, 0.0f);

  const OutlineBounds& b = outline->bounds;
  EXPECT_EQ(b.minX, 0.0);
  EXPECT_EQ(b.minY, 0.0);
  EXPECT_EQ(b.maxX, 1.0);  // the wider side sets the scale
  EXPECT_DOUBLE_EQ(b.maxY, 0.7156084424626235);
  EXPECT_EQ(b.width, b.maxX);
  EXPECT_EQ(b.height, b.maxY);
}

TEST(TrackOutlineTest, PositionsThatAreNotNumbersSetNoBound) {
  // 150 records along the diagonal, then a speed that is not a number: every later position is
  // not a number, and the bounds are those of the first 150.
  std::vector<OutlineInput> records = drive(200, 60.0f, 0.785f, 0.0f);
  records[150].speed = kNaN;
  const std::optional<TrackOutline> outline = build_track_outline(records, 1, "");
  ASSERT_TRUE(outline.has_value());
  EXPECT_EQ(outline->points[0].x, 0.0);
  EXPECT_EQ(outline->points[149].x, 1.0);  // cos 0.785 > sin 0.785: x is the wider side
  EXPECT_TRUE(std::isnan(outline->points[150].x));
  EXPECT_EQ(outline->bounds.maxX, 1.0);
}

TEST(TrackOutlineTest, InfiniteExtentsPassTheSizeTestAsNotANumber) {
  // Every x and y is +infinity, so each extent is inf - inf: not a number, which is not below 1.
  const std::optional<TrackOutline> outline =
      build_track_outline(drive(100, kInf, 0.5f, 0.0f), 9, "");
  ASSERT_TRUE(outline.has_value());
  EXPECT_TRUE(std::isnan(outline->bounds.width));
  EXPECT_TRUE(std::isnan(outline->bounds.height));
  const std::string text = ibt::json_text(track_outline_json(*outline), 0);
  const std::string prefix =
      "{\"bounds\":{\"height\":null,\"maxX\":null,\"maxY\":null,\"minX\":0.0,\"minY\":0.0,"
      "\"width\":null},\"points\":[{\"distPct\":0.0,\"x\":null,\"y\":null},";
  EXPECT_EQ(text.substr(0, prefix.size()), prefix);
}

TEST(TrackOutlineTest, TrackIdentity) {
  const std::vector<OutlineInput> records = drive(100, 60.0f, 0.785f, 0.0f);
  const std::optional<TrackOutline> named = build_track_outline(records, -5, "Grand Prix");
  ASSERT_TRUE(named.has_value());
  EXPECT_EQ(named->trackId, -5);
  EXPECT_EQ(named->trackConfig, std::optional<std::string>("Grand Prix"));

  const std::optional<TrackOutline> unnamed = build_track_outline(records, 7, "");
  ASSERT_TRUE(unnamed.has_value());
  EXPECT_EQ(unnamed->trackConfig, std::nullopt);
}

// ---- JSON
// ----------------------------------------------------------------------------------------

TEST(TrackOutlineJsonTest, MembersInKeyOrder) {
  TrackOutline outline;
  outline.points = {OutlinePoint{0.0, 0.25, 0.1f}, OutlinePoint{1.0, 0.5, 0.5f}};
  outline.bounds = OutlineBounds{0.0, 0.0, 1.0, 0.5, 1.0, 0.5};
  outline.trackId = -5;
  outline.trackConfig = "Oval";
  EXPECT_EQ(ibt::json_text(track_outline_json(outline), 0),
            "{\"bounds\":{\"height\":0.5,\"maxX\":1.0,\"maxY\":0.5,\"minX\":0.0,\"minY\":0.0,"
            "\"width\":1.0},\"points\":[{\"distPct\":0.10000000149011612,\"x\":0.0,\"y\":0.25},"
            "{\"distPct\":0.5,\"x\":1.0,\"y\":0.5}],\"trackConfig\":\"Oval\",\"trackId\":-5}");

  outline.trackConfig.reset();
  outline.points.clear();
  outline.trackId = 12;
  const std::string text = ibt::json_text(track_outline_json(outline), 0);
  EXPECT_NE(text.find("\"points\":[],\"trackConfig\":null,\"trackId\":12}"), std::string::npos)
      << text;
}

}  // namespace
}  // namespace sesscan
