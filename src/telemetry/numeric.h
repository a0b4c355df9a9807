#pragma once
// Conversions from floating point to integers that saturate at the bounds of the target type and
// turn NaN into 0 (a plain cast of an out-of-range float is undefined behaviour).

#include <cmath>
#include <cstdint>
#include <limits>

namespace telemetry {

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

/// roundf, then a saturating conversion to a signed 32-bit integer.
inline std::int32_t round_to_i32(float x) {
  return saturate_cast<std::int32_t>(std::roundf(x));
}

}  // namespace telemetry
