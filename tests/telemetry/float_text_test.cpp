// SPDX-License-Identifier: MIT
#include "telemetry/float_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using ibt::json_double_text;
using ibt::short_f32_text;

// json_double_text always gives a fraction or an exponent. Whole numbers up to 1e15 end in ".0",
// and from 1e16 the exponent has a "+" sign. Small values switch to the exponent below 1e-5:
// 0.00001 stays positional, 0.000001 gives "1e-6". A float widened to double prints the double's
// digits, so 0.1f gives 0.10000000149011612.
TEST(JsonDoubleText, ShortestDigitsInPositionalOrExponentForm) {
  struct Case {
    double value;
    const char* text;
  };
  const Case cases[] = {
      {0.1, "0.1"},
      {static_cast<double>(0.1f), "0.10000000149011612"},
      {1.0, "1.0"},
      {100.0, "100.0"},
      {25.0, "25.0"},
      {120.0, "120.0"},
      {1e21, "1e+21"},
      {1e16, "1e+16"},
      {1e15, "1000000000000000.0"},
      {0.00001, "0.00001"},
      {0.000001, "1e-6"},
      {1.5e-7, "1.5e-7"},
      {0.05, "0.05"},
      {123456.789, "123456.789"},
      {92.5, "92.5"},
      {3.25, "3.25"},
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {-1.5, "-1.5"},
      {static_cast<double>(std::numeric_limits<float>::max()), "3.4028234663852886e+38"},
      {1.2345678901234568e17, "1.2345678901234568e+17"},
      {static_cast<double>(45.68f), "45.68000030517578"},
      {static_cast<double>(5.2f), "5.199999809265137"},
      {5e-324, "5e-324"},
  };
  for (const Case& c : cases) EXPECT_EQ(json_double_text(c.value), c.text) << c.text;
}

// short_f32_text keeps the float's own digits, so 0.379374f stays "0.379374". Its exponent has no
// "+" sign. Small values switch below 1e-4, one power earlier than json_double_text. Infinities
// and NaN get words instead of digits.
TEST(ShortF32Text, ConsoleFormOfSectorBoundaries) {
  struct Case {
    float value;
    const char* text;
  };
  const Case cases[] = {
      {0.0f, "0.0"},
      {0.25f, "0.25"},
      {0.5f, "0.5"},
      {0.379374f, "0.379374"},
      {1e-5f, "1e-5"},
      {2.5e16f, "2.5e16"},
      {1e-4f, "0.0001"},
      {1e15f, "1000000000000000.0"},
      {1e16f, "1e16"},
      {-0.5f, "-0.5"},
      {-0.0f, "-0.0"},
      {100.0f, "100.0"},
      {std::numeric_limits<float>::infinity(), "inf"},
      {-std::numeric_limits<float>::infinity(), "-inf"},
      {std::numeric_limits<float>::quiet_NaN(), "NaN"},
  };
  for (const Case& c : cases) EXPECT_EQ(short_f32_text(c.value), c.text) << c.text;
}

}  // namespace
