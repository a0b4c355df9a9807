// SPDX-License-Identifier: MIT
#include "ibt/error_text.h"

#include <gtest/gtest.h>

#include <string>

#include "telemetry/platform.h"

namespace {

using ibt::describe;
using ibt::Error;
using ibt::ErrorCategory;

TEST(ErrorText, EveryFormThatIsNotTheSystems) {
  struct Case {
    Error error;
    std::string text;
  };
  const Case cases[] = {
      {ibt::unexpected_eof(),
       "Error { kind: UnexpectedEof, message: \"failed to fill whole buffer\" }"},
      {ibt::write_zero(), "Error { kind: WriteZero, message: \"failed to write whole buffer\" }"},
      // A double quote and a backslash are escaped; other characters are kept as they are.
      {ibt::invalid_data("a \"b\" \\c\td"),
       "Error { kind: InvalidData, message: \"a \\\"b\\\" \\\\c\td\" }"},
      {ibt::invalid_input("output file is the input recording"),
       "Error { kind: InvalidInput, message: \"output file is the input recording\" }"},
      {ibt::parse_int_error("Empty"), "ParseIntError { kind: Empty }"},
      {ibt::parse_int_error("NegOverflow"), "ParseIntError { kind: NegOverflow }"},
      {ibt::streamed_write_error(ibt::write_zero()),
       "Error(\"failed to write whole buffer\", line: 0, column: 0)"},
  };
  // Each case compares the whole description, so one wrong escape or field name fails the test.
  for (const Case& c : cases) EXPECT_EQ(describe(c.error), c.text);
}

// An error code names its system, so an error of another system is never described with this
// system's text for the same number.
TEST(ErrorText, ACodeKeepsItsCategory) {
  // os_error with only a code takes this platform's category. That lets the next lines pick the
  // other of POSIX and Windows as the foreign category.
  EXPECT_EQ(ibt::os_error(2).category, ibt::platform::kErrorCategory);
  // Whichever of the two the platform uses, the other one is chosen. On Windows, for example,
  // other is PosixErrno and name becomes "POSIX".
  const ErrorCategory other = ibt::platform::kErrorCategory == ErrorCategory::PosixErrno
                                  ? ErrorCategory::WindowsError
                                  : ErrorCategory::PosixErrno;
  const Error foreign = ibt::os_error(other, 2);
  // Code 2 of a foreign category gets no specific kind. Its message names the system and the
  // number rather than this system's text for 2.
  EXPECT_STREQ(ibt::os_error_kind(foreign), "Uncategorized");
  const std::string name = other == ErrorCategory::PosixErrno ? "POSIX" : "Windows";
  EXPECT_EQ(describe(foreign),
            "Os { code: 2, kind: Uncategorized, message: \"" + name + " error 2\" }");

  // Streaming keeps the foreign category. Its text adds "(os error 2)" after the same generic
  // message.
  const Error streamed = ibt::streamed_write_error(foreign);
  EXPECT_EQ(streamed.category, other);
  EXPECT_EQ(describe(streamed), "Error(\"" + name + " error 2 (os error 2)\", line: 0, column: 0)");
  EXPECT_EQ(ibt::streamed_write_error(ibt::write_zero()).category, ErrorCategory::None);
}

}  // namespace
