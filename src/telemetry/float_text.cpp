// SPDX-License-Identifier: MIT
#include "telemetry/float_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace ibt {
namespace {

// The shortest round-trip digits of a value and the decimal exponent of the first digit.
struct Digits {
  bool negative = false;
  char digits[20] = {};
  int count = 0;
  int exponent = 0;
};

template <class F>
Digits shortest_digits(F value) {
  char tmp[48];
  // Scientific form puts one digit before the point, so the number after 'e' is the decimal
  // exponent of the first digit; with no precision given, to_chars picks the shortest digits that
  // read back to the same value.
  const auto res = std::to_chars(tmp, tmp + sizeof tmp, value, std::chars_format::scientific);
  Digits d;
  const char* p = tmp;
  if (*p == '-') {
    d.negative = true;
    ++p;
  }
  // Collects the mantissa digits and skips the point: "1.5e-07" gives digits 15, count 2 and,
  // below, exponent -7.
  for (; p < res.ptr && *p != 'e'; ++p) {
    if (*p != '.') d.digits[d.count++] = *p;
  }
  ++p;  // 'e'
  const bool neg_exp = *p == '-';
  ++p;  // sign
  int e = 0;
  for (; p < res.ptr; ++p) e = e * 10 + (*p - '0');
  d.exponent = neg_exp ? -e : e;
  // Trailing zeros never belong to the shortest digits (to_chars gives none), but keep the
  // invariant explicit for zero itself.
  while (d.count > 1 && d.digits[d.count - 1] == '0') --d.count;
  return d;
}

char* write_positional(const Digits& d, char* out) {
  const int k = d.count;
  const int e = d.exponent;
  // Three cases by where the point falls: every digit before it (15 with exponent 3 gives 1500.0),
  // every digit after it (15 with exponent -3 gives 0.0015), or in between (15 with exponent 0
  // gives 1.5).
  if (k <= e + 1) {
    out = std::copy_n(d.digits, k, out);
    for (int i = 0; i < e + 1 - k; ++i) *out++ = '0';
    *out++ = '.';
    *out++ = '0';
  } else if (e < 0) {
    *out++ = '0';
    *out++ = '.';
    for (int i = 0; i < -e - 1; ++i) *out++ = '0';
    out = std::copy_n(d.digits, k, out);
  } else {
    out = std::copy_n(d.digits, e + 1, out);
    *out++ = '.';
    out = std::copy_n(d.digits + e + 1, k - e - 1, out);
  }
  return out;
}

char* write_exponent(const Digits& d, char* out, bool plus_sign) {
  *out++ = d.digits[0];
  if (d.count > 1) {
    *out++ = '.';
    out = std::copy_n(d.digits + 1, d.count - 1, out);
  }
  *out++ = 'e';
  if (d.exponent < 0) {
    *out++ = '-';
  } else if (plus_sign && d.exponent > 0) {
    *out++ = '+';
  }
  const int magnitude = d.exponent < 0 ? -d.exponent : d.exponent;
  return std::to_chars(out, out + 8, magnitude).ptr;
}

}  // namespace

std::size_t format_json_double(double value, char* out) {
  char* const start = out;
  if (value == 0.0) {
    if (std::signbit(value)) *out++ = '-';
    std::memcpy(out, "0.0", 3);
    return static_cast<std::size_t>(out + 3 - start);
  }
  const Digits d = shortest_digits(value);
  if (d.negative) *out++ = '-';
  // Decimal exponents -5 to 15 are positional: 1e15 prints as 1000000000000000.0 and 0.00001 as
  // 0.00001, while 1e16 prints as 1e+16 and 1e-6 as 1e-6.
  if (d.exponent >= -5 && d.exponent <= 15) {
    out = write_positional(d, out);
  } else {
    out = write_exponent(d, out, true);
  }
  return static_cast<std::size_t>(out - start);
}

std::string json_double_text(double value) {
  char buf[kFloatTextMax];
  return std::string(buf, format_json_double(value, buf));
}

std::string short_f32_text(float value) {
  // Special values are answered first, as the digit parsing below expects a mantissa and an
  // exponent.
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  char buf[kFloatTextMax];
  char* out = buf;
  const float magnitude = std::fabs(value);
  if (value == 0.0f) {
    if (std::signbit(value)) *out++ = '-';
    std::memcpy(out, "0.0", 3);
    out += 3;
    return std::string(buf, out);
  }
  const Digits d = shortest_digits(value);
  if (d.negative) *out++ = '-';
  // Chosen by the float's magnitude, not by the decimal exponent: 0.0001 stays positional, 0.00001
  // prints as 1e-5, and 2.5e16 prints with no plus sign.
  if (magnitude >= 1e-4f && magnitude < 1e16f) {
    out = write_positional(d, out);
  } else {
    out = write_exponent(d, out, false);
  }
  return std::string(buf, out);
}

}  // namespace ibt
