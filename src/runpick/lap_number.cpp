// SPDX-License-Identifier: MIT
#include "runpick/lap_number.h"

namespace runpick {
namespace {

// How the argument fails, as the error names it.
enum class ParseIntKind : std::uint8_t { Empty, InvalidDigit, PosOverflow, NegOverflow };

const char* kind_name(ParseIntKind kind) {
  switch (kind) {
    case ParseIntKind::Empty:
      return "Empty";
    case ParseIntKind::InvalidDigit:
      return "InvalidDigit";
    case ParseIntKind::PosOverflow:
      return "PosOverflow";
    case ParseIntKind::NegOverflow:
      return "NegOverflow";
  }
  return "InvalidDigit";
}

ibt::Failure parse_error(ParseIntKind kind) {
  return ibt::Failure(ibt::parse_int_error(kind_name(kind)));
}

}  // namespace

ibt::Result<std::int32_t> parse_lap_number(std::string_view text) {
  if (text.empty()) return parse_error(ParseIntKind::Empty);
  bool negative = false;
  if (text[0] == '+' || text[0] == '-') {
    if (text.size() == 1) return parse_error(ParseIntKind::InvalidDigit);
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  // A character that is not a digit is reported as such even when the digits before it already
  // went out of range, so every character is checked before the value is built.
  for (const char c : text) {
    if (c < '0' || c > '9') return parse_error(ParseIntKind::InvalidDigit);
  }
  // The value is built with its final sign, so that -2147483648 fits.
  const ParseIntKind overflow_kind =
      negative ? ParseIntKind::NegOverflow : ParseIntKind::PosOverflow;
  std::int32_t value = 0;
  for (const char c : text) {
    const std::int32_t digit = c - '0';
    if (__builtin_mul_overflow(value, 10, &value)) return parse_error(overflow_kind);
    const bool step_overflows = negative ? __builtin_sub_overflow(value, digit, &value)
                                         : __builtin_add_overflow(value, digit, &value);
    if (step_overflows) return parse_error(overflow_kind);
  }
  return value;
}

}  // namespace runpick
