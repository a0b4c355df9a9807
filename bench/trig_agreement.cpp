// SPDX-License-Identifier: MIT
// How often ibt::sin_rounded and cos_rounded differ from the C library's std::sin and
// std::cos, over random arguments: headings of a lap (uniform in [-1000, 1000]) and a spread of
// magnitudes (random mantissa, binary exponent uniform in [-30, 1000], either sign).
//
//   build/release/bench/trig_agreement [COUNT] > differences.txt
//   bench/trig-judge differences.txt    # which side is the correctly rounded one (mpmath)
//
// The counts go to standard error; each difference is a line "sin|cos X OURS LIBRARY" (hex floats)
// on standard output.

#include <bit>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "telemetry/trig.h"

namespace {

struct Counts {
  long sin = 0;
  long cos = 0;
};

bool same(double a, double b) {
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

void compare(double x, Counts& counts) {
  const double s = ibt::sin_rounded(x);
  const double c = ibt::cos_rounded(x);
  const double library_s = std::sin(x);
  const double library_c = std::cos(x);
  if (!same(s, library_s)) {
    ++counts.sin;
    std::printf("sin %a %a %a\n", x, s, library_s);
  }
  if (!same(c, library_c)) {
    ++counts.cos;
    std::printf("cos %a %a %a\n", x, c, library_c);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const long count = (argc > 1) ? std::atol(argv[1]) : 10'000'000;
  std::mt19937_64 random(20261213);

  Counts headings;
  std::uniform_real_distribution<double> heading(-1000.0, 1000.0);
  for (long i = 0; i < count; ++i) compare(heading(random), headings);
  std::fprintf(stderr, "[-1000, 1000]: %ld values, sin differs %ld times, cos %ld times\n", count,
               headings.sin, headings.cos);

  Counts magnitudes;
  std::uniform_int_distribution<int> exponent(-30, 1000);
  for (long i = 0; i < count; ++i) {
    const double mantissa = 0.5 + std::ldexp(static_cast<double>(random() >> 11), -54);  // [0.5, 1)
    const double sign = (random() & 1) ? -1.0 : 1.0;
    compare(sign * std::ldexp(mantissa, exponent(random)), magnitudes);
  }
  std::fprintf(stderr, "2^-30 to 2^1000: %ld values, sin differs %ld times, cos %ld times\n", count,
               magnitudes.sin, magnitudes.cos);
}
