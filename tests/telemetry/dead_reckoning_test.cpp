// SPDX-License-Identifier: MIT
#include "telemetry/dead_reckoning.h"

#include <gtest/gtest.h>

#include <numbers>

namespace {

using ibt::DeadReckoning;
using ibt::FirstHeading;

// One record a sixtieth of a second long at 60 m/s moves 1 m. The first record says yaw 0 and a
// yaw rate of a quarter turn per interval: the lap document's rule goes straight ahead, the
// session document's rule turns first.
TEST(DeadReckoning, TheFirstHeadingRuleDecidesOnlyTheFirstRecordsTurn) {
  struct Case {
    FirstHeading rule;
    double first_x, first_y;
    double second_x, second_y;
  };
  const double quarter_turn = std::numbers::pi / 2 * 60.0;  // radians per second
  const Case cases[] = {
      {FirstHeading::Yaw, 1.0, 0.0, 1.0, 1.0},
      {FirstHeading::YawTurned, 0.0, 1.0, -1.0, 1.0},
  };
  for (const Case& c : cases) {
    DeadReckoning path(c.rule);
    path.advance(0.0, quarter_turn, 60.0);
    EXPECT_NEAR(path.x(), c.first_x, 1e-12);
    EXPECT_NEAR(path.y(), c.first_y, 1e-12);
    // The second record turns by its own rate under either rule; its yaw is not read.
    path.advance(123.0, quarter_turn, 60.0);
    EXPECT_NEAR(path.x(), c.second_x, 1e-12);
    EXPECT_NEAR(path.y(), c.second_y, 1e-12);
  }
}

}  // namespace
