// SPDX-License-Identifier: MIT
#include "telemetry/int_text.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace {

// Digits and "-" never equal this byte. Any byte behind the end that differs from it was therefore
// written by the writer.
constexpr char kUntouched = '#';

/// The text write(out, v) gives in a buffer of kIntTextMax bytes and a guard behind it; fails the
/// test when the writer stepped beyond the returned end or past kIntTextMax.
template <class Int, class Write>
std::string written(Write write, Int v) {
  // Eight guard bytes past kIntTextMax catch a writer that overruns the largest text by a few
  // bytes.
  std::array<char, ibt::kIntTextMax + 8> buffer;
  buffer.fill(kUntouched);
  // The writer returns one past its last character, so the distance from the start is the text's
  // length.
  char* const end = write(buffer.data(), v);
  const auto length = static_cast<std::size_t>(end - buffer.data());
  // The 20-character texts of INT64_MIN and UINT64_MAX must pass this check, so kIntTextMax must
  // be at least 20.
  EXPECT_LE(length, ibt::kIntTextMax) << v;
  // The whole rest of the buffer is checked, guard included. A scratch write past the end is
  // caught even when the returned end is right.
  for (std::size_t i = length; i < buffer.size(); ++i) {
    EXPECT_EQ(buffer[i], kUntouched) << v << ": byte " << i << " written behind the end";
  }
  return std::string(buffer.data(), length);
}

// The texts are Python's str() of each value: every count of digits at its lowest and highest
// value, and values whose digits differ pair by pair.
TEST(IntText, UnsignedAtEveryDigitCountBoundary) {
  struct Case {
    std::uint64_t value;
    std::string_view text;
  };
  // Each power of ten and the value below it sits where the digit count changes. The other values
  // cover 2^32 - 1 and 2^32, the int64 limit and one above it, and UINT64_MAX.
  constexpr Case kCases[] = {
      {0u, "0"},
      {1u, "1"},
      {9u, "9"},
      {10u, "10"},
      {99u, "99"},
      {100u, "100"},
      {999u, "999"},
      {1000u, "1000"},
      {9999u, "9999"},
      {10000u, "10000"},
      {99999u, "99999"},
      {100000u, "100000"},
      {999999u, "999999"},
      {1000000u, "1000000"},
      {9999999u, "9999999"},
      {10000000u, "10000000"},
      {99999999u, "99999999"},
      {100000000u, "100000000"},
      {999999999u, "999999999"},
      {1000000000u, "1000000000"},
      {9999999999u, "9999999999"},
      {10000000000u, "10000000000"},
      {99999999999u, "99999999999"},
      {100000000000u, "100000000000"},
      {999999999999u, "999999999999"},
      {1000000000000u, "1000000000000"},
      {9999999999999u, "9999999999999"},
      {10000000000000u, "10000000000000"},
      {99999999999999u, "99999999999999"},
      {100000000000000u, "100000000000000"},
      {999999999999999u, "999999999999999"},
      {1000000000000000u, "1000000000000000"},
      {9999999999999999u, "9999999999999999"},
      {10000000000000000u, "10000000000000000"},
      {99999999999999999u, "99999999999999999"},
      {100000000000000000u, "100000000000000000"},
      {999999999999999999u, "999999999999999999"},
      {1000000000000000000u, "1000000000000000000"},
      {9999999999999999999u, "9999999999999999999"},
      {10000000000000000000u, "10000000000000000000"},
      {4294967295u, "4294967295"},
      {4294967296u, "4294967296"},
      {1234567890123456789u, "1234567890123456789"},
      {9876543210u, "9876543210"},
      {102030405u, "102030405"},
      {9223372036854775807u, "9223372036854775807"},
      {9223372036854775808u, "9223372036854775808"},
      {18446744073709551615u, "18446744073709551615"},
  };
  // decimal_length must equal the written length at every boundary. For example, 9999999999 has 10
  // digits and 10000000000 has 11.
  for (const Case& c : kCases) {
    EXPECT_EQ(written(ibt::write_decimal, c.value), c.text);
    EXPECT_EQ(ibt::detail::decimal_length(c.value), c.text.size()) << c.value;
  }
}

TEST(IntText, SignedWithItsMinusSign) {
  struct Case {
    std::int64_t value;
    std::string_view text;
  };
  // The negatives cover each step in digit count near zero (-9, -10, -99, -100) and the int32 and
  // int64 limits.
  constexpr Case kCases[] = {
      {0, "0"},
      {-1, "-1"},
      {-9, "-9"},
      {-10, "-10"},
      {-99, "-99"},
      {-100, "-100"},
      {7, "7"},
      {-2147483648, "-2147483648"},
      {2147483647, "2147483647"},
      {-1000000000000000000, "-1000000000000000000"},
      {-999999999999999999, "-999999999999999999"},
      {std::numeric_limits<std::int64_t>::max(), "9223372036854775807"},
      // The one value whose magnitude has no positive int64: all 20 characters.
      {std::numeric_limits<std::int64_t>::min(), "-9223372036854775808"},
      {std::numeric_limits<std::int64_t>::min() + 1, "-9223372036854775807"},
  };
  for (const Case& c : kCases) EXPECT_EQ(written(ibt::write_signed_decimal, c.value), c.text);
}

}  // namespace
