// SPDX-License-Identifier: MIT
#pragma once
// Decimal text of integers, written straight into a buffer (two digits per step).

#include <cstddef>
#include <cstdint>

namespace ibt {

/// Most characters an integer of 64 bits takes, with its sign.
inline constexpr std::size_t kIntTextMax = 20;

namespace detail {
inline constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

inline std::size_t decimal_length(std::uint64_t v) {
  std::size_t n = 1;
  while (v >= 10000) {
    v /= 10000;
    n += 4;
  }
  if (v >= 1000) return n + 3;
  if (v >= 100) return n + 2;
  if (v >= 10) return n + 1;
  return n;
}
}  // namespace detail

/// Writes v in decimal at out (room for 20 characters) and returns the end.
inline char* write_decimal(char* out, std::uint64_t v) {
  char* const end = out + detail::decimal_length(v);
  char* p = end;
  while (v >= 100) {
    const auto pair = static_cast<std::size_t>(v % 100) * 2;
    v /= 100;
    *--p = detail::kDigitPairs[pair + 1];
    *--p = detail::kDigitPairs[pair];
  }
  if (v >= 10) {
    const auto pair = static_cast<std::size_t>(v) * 2;
    *--p = detail::kDigitPairs[pair + 1];
    *--p = detail::kDigitPairs[pair];
  } else {
    *--p = static_cast<char>('0' + v);
  }
  return end;
}

/// Writes v in decimal, with a minus sign when negative (room for 20 characters).
inline char* write_signed_decimal(char* out, std::int64_t v) {
  auto magnitude = static_cast<std::uint64_t>(v);
  if (v < 0) {
    *out++ = '-';
    magnitude = ~magnitude + 1;  // also right for the most negative value
  }
  return write_decimal(out, magnitude);
}

}  // namespace ibt
