// SPDX-License-Identifier: MIT
#include "telemetry/numeric.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

namespace {

using ibt::round_half_away;

/// Same value and, for zeros and NaN, the same bits as the math library's rounding.
template <class Float, class Bits>
void expect_same_as_library(Float x) {
  const Float expected = std::is_same_v<Float, float> ? std::roundf(x) : std::round(x);
  ASSERT_EQ(std::bit_cast<Bits>(round_half_away(x)), std::bit_cast<Bits>(expected))
      << std::hexfloat << x;
}

/// Empty when the math library rounds exactly; otherwise why it cannot be the reference (the
/// mingw-w64 library of the Windows build rounds the double below 0.5 up to 1).
std::string inexact_library_rounding() {
  volatile double below_half = 0.49999999999999994;
  volatile float below_half_f = 0.49999997f;
  if (std::round(below_half) != 0.0 || std::roundf(below_half_f) != 0.0f) {
    return "the math library's round() gives 1 for the number below 0.5: it is no reference here";
  }
  return {};
}

#define REQUIRE_EXACT_LIBRARY_ROUNDING() \
  if (const std::string why = inexact_library_rounding(); !why.empty()) GTEST_SKIP() << why

TEST(RoundHalfAway, FloatsBelowTwoToTheTwentyFiveMatchRoundf) {
  // Every 61st float of magnitude below 2^25 (both signs): fractions, the halfway cases, the
  // boundary at 2^23 where floats become integers, and the zeros and subnormals.
  for (std::uint32_t bits = 0; bits < std::bit_cast<std::uint32_t>(33554432.0f); bits += 61) {
    expect_same_as_library<float, std::uint32_t>(std::bit_cast<float>(bits));
    expect_same_as_library<float, std::uint32_t>(-std::bit_cast<float>(bits));
  }
}

TEST(RoundHalfAway, SpecialAndBoundaryValues) {
  REQUIRE_EXACT_LIBRARY_ROUNDING();
  const float floats[] = {0.5f,
                          -0.5f,
                          1.5f,
                          2.5f,
                          -2.5f,
                          0.49999997f,
                          8388607.5f,
                          -8388607.5f,
                          8388608.0f,
                          16777217.0f,
                          -0.0f,
                          3.4e38f,
                          std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity(),
                          std::numeric_limits<float>::quiet_NaN(),
                          std::numeric_limits<float>::denorm_min()};
  for (float x : floats) expect_same_as_library<float, std::uint32_t>(x);

  const double doubles[] = {0.5,
                            -0.5,
                            2.5,
                            0.49999999999999994,
                            4503599627370495.5,
                            -4503599627370495.5,
                            4503599627370496.0,
                            9007199254740993.0,
                            -0.0,
                            1e308,
                            std::numeric_limits<double>::infinity(),
                            std::numeric_limits<double>::quiet_NaN(),
                            std::numeric_limits<double>::denorm_min()};
  for (double x : doubles) expect_same_as_library<double, std::uint64_t>(x);
}

TEST(RoundHalfAway, RandomDoublesMatchRound) {
  REQUIRE_EXACT_LIBRARY_ROUNDING();
  std::mt19937_64 rng(7);
  for (int i = 0; i < 500'000; ++i) {
    const std::uint64_t bits = rng();
    expect_same_as_library<double, std::uint64_t>(std::bit_cast<double>(bits));
    // Values with a small magnitude, where the fraction matters.
    expect_same_as_library<double, std::uint64_t>(
        static_cast<double>(static_cast<std::int64_t>(bits)) / 1048576.0);
  }
}

}  // namespace
