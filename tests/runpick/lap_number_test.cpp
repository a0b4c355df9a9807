// SPDX-License-Identifier: MIT
#include "runpick/lap_number.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "ibt/error_text.h"

namespace {

// One row of the table: when value is set the text must parse to exactly it; otherwise parsing
// must fail and the error's description must name kind.
struct Case {
  std::string text;
  std::optional<std::int32_t> value;  // nothing: an error of kind
  std::string kind;
};

// The rows cover an optional leading sign (so "-0" gives 0), leading zeros and the two int32
// limits. Blanks, underscores, a lone sign and a doubled sign all count as invalid digits, and an
// overflow's kind follows the sign of the text.
TEST(LapNumber, ParsesOrNamesTheFirstProblem) {
  const Case cases[] = {
      {"7", 7, ""},
      {"+7", 7, ""},
      {"007", 7, ""},
      {"-1", -1, ""},
      {"2147483647", 2147483647, ""},
      {"-2147483648", INT32_MIN, ""},
      {"-0", 0, ""},
      {"", std::nullopt, "Empty"},
      {"+", std::nullopt, "InvalidDigit"},
      {"-", std::nullopt, "InvalidDigit"},
      {"12x", std::nullopt, "InvalidDigit"},
      {" 1", std::nullopt, "InvalidDigit"},
      {"1 ", std::nullopt, "InvalidDigit"},
      {"+-1", std::nullopt, "InvalidDigit"},
      {"1_000", std::nullopt, "InvalidDigit"},
      {"2147483648", std::nullopt, "PosOverflow"},
      {"+2147483648", std::nullopt, "PosOverflow"},
      {"-2147483649", std::nullopt, "NegOverflow"},
      {"99999999999", std::nullopt, "PosOverflow"},
      {"-99999999999", std::nullopt, "NegOverflow"},
      // A character that is not a digit wins even over digits that already went out of range.
      {"99999999999x", std::nullopt, "InvalidDigit"},
      {"2147483647x", std::nullopt, "InvalidDigit"},
      {"-2147483648x", std::nullopt, "InvalidDigit"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("input \"" + c.text + "\"");
    const auto parsed = runpick::parse_lap_number(c.text);
    if (c.value) {
      ASSERT_TRUE(parsed.has_value()) << ibt::describe(parsed.error());
      EXPECT_EQ(*parsed, *c.value);
    } else {
      // The streamed value is evaluated only when this assertion fails, which is exactly when
      // parsed holds a value to print.
      ASSERT_FALSE(parsed.has_value()) << *parsed;
      // The expected text is built from the row's kind: the empty input must be described as
      // "ParseIntError { kind: Empty }".
      EXPECT_EQ(ibt::describe(parsed.error()), "ParseIntError { kind: " + c.kind + " }");
    }
  }
}

}  // namespace
