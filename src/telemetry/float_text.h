// SPDX-License-Identifier: MIT
#pragma once
// Text forms of floating-point numbers: the JSON form of a 64-bit float and the short form of a
// 32-bit float used in console messages. Both use the shortest digits that read back to the
// same value.

#include <cstddef>
#include <string>

namespace ibt {

/// Longest text either function writes.
inline constexpr std::size_t kFloatTextMax = 32;

/// Writes a finite 64-bit float in JSON form: positional for decimal exponents -5 to 15 (always
/// with a fractional part, "1.0", "0.00001"), otherwise exponent form ("1e+16", "1.5e-7").
/// Returns the number of characters written to out (at least kFloatTextMax bytes).
std::size_t format_json_double(double value, char* out);
std::string json_double_text(double value);

/// A 32-bit float as console messages show it: plain decimal with at least one fractional digit
/// when its magnitude is 0 or in [0.0001, 1e16), otherwise exponent form without a plus sign
/// ("1e-5", "2.5e16"); "NaN", "inf" and "-inf" for the special values.
std::string short_f32_text(float value);

}  // namespace ibt
