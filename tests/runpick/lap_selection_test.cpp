// SPDX-License-Identifier: MIT
#include "runpick/lap_selection.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using ibt::LapSpan;

TEST(LapSelection, FirstValidSpanWithTheNumber) {
  const std::vector<LapSpan> spans = {
      {0.0, 5.0, 0, 300, 1},            // lap 1, too short
      {5.0, 95.0, 300, 5700, 1},        // lap 1, valid: chosen
      {95.0, 185.0, 5700, 11100, 1},    // repeated counter, valid, ignored
      {185.0, 785.0, 11100, 47100, 2},  // exactly 600 s: invalid
  };
  EXPECT_EQ(runpick::select_lap(spans, 1), &spans[1]);
  EXPECT_EQ(runpick::select_lap(spans, 2), nullptr);
  EXPECT_EQ(runpick::select_lap(spans, -1), nullptr);
  EXPECT_EQ(runpick::extraction_line(spans[1]), "Extracting Lap 1: 90000ms (5400 samples)\n");
}

TEST(LapSelection, ListingShowsValidSpansWithThreeDecimals) {
  const std::vector<LapSpan> spans = {
      {0.0, 3.0, 0, 10, 0},  // invalid: not listed
      {3.0, 94.2346, 10, 20, 1},
      {94.2346, 184.7346, 20, 30, 2},
      {200.0, 283.45678, 40, 50, 2},  // a repeated number is listed again
  };
  EXPECT_EQ(runpick::available_laps_text(spans, 9),
            "Lap 9 not found or invalid. Available laps:\n"
            "  Lap 1: 91.235s\n"
            "  Lap 2: 90.500s\n"
            "  Lap 2: 83.457s\n");
  EXPECT_EQ(runpick::available_laps_text({}, -3), "Lap -3 not found or invalid. Available laps:\n");
}

}  // namespace
