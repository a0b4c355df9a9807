// SPDX-License-Identifier: MIT
#pragma once
// Conversions from floating point to integers that saturate at the bounds of the target type and
// turn NaN into 0 (a plain cast of an out-of-range float is undefined behaviour).

#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

namespace ibt {

template <class Int, class Float>
constexpr Int saturate_cast(Float x) {
  if (std::isnan(x)) return 0;
  // Compare against bounds that are exactly representable in Float: the lowest bound is a power
  // of two (or 0); the upper bound is tested as "at least max + 1", also a power of two.
  constexpr auto lo = static_cast<Float>(std::numeric_limits<Int>::min());
  constexpr Float hi_exclusive =
      static_cast<Float>(Int{1} << (std::numeric_limits<Int>::digits - 1)) * Float(2);
  if (x <= lo) return std::numeric_limits<Int>::min();
  if (x >= hi_exclusive) return std::numeric_limits<Int>::max();
  return static_cast<Int>(x);
}

inline std::uint32_t saturate_u32(double x) {
  return saturate_cast<std::uint32_t>(x);
}

/// The nearest integer, halfway cases away from zero: the same value as std::roundf /
/// std::round for every input (NaN and infinities unchanged, the sign of a zero kept), computed
/// inline instead of by a call into the math library on the hot path of sample encoding.
template <class Float>
inline Float round_half_away(Float x) {
  static_assert(std::is_same_v<Float, float> || std::is_same_v<Float, double>);
  // From 2^23 (2^52) on, every float (double) is an integer; NaN fails the test as well.
  constexpr Float kIntegral =
      std::is_same_v<Float, float> ? Float(8388608.0) : Float(4503599627370496.0);
  if (!(std::fabs(x) < kIntegral)) return x + Float(0);  // a signalling NaN comes back quiet
  using Int = std::conditional_t<std::is_same_v<Float, float>, std::int32_t, std::int64_t>;
  auto t = static_cast<Float>(static_cast<Int>(x));  // toward zero, exact below kIntegral
  if (std::fabs(x - t) >= Float(0.5)) t += std::copysign(Float(1), x);  // x - t is exact
  return std::copysign(t, x);
}

/// Rounded half away from zero, then converted with saturation to a signed 32-bit integer.
template <class Float>
inline std::int32_t round_to_i32(Float x) {
  return saturate_cast<std::int32_t>(round_half_away(x));
}

/// The value rounded to two decimals in 32-bit arithmetic: roundf(x * 100) / 100.
inline float round_to_hundredths(float x) {
  return round_half_away(x * 100.0f) / 100.0f;
}

}  // namespace ibt
