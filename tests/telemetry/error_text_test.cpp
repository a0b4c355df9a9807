// SPDX-License-Identifier: MIT
#include "telemetry/error_text.h"

#include <gtest/gtest.h>

#include <string>

#include "telemetry/platform.h"

namespace {

using telemetry::describe;
using telemetry::Error;
using telemetry::ErrorCategory;

TEST(ErrorText, EveryFormThatIsNotTheSystems) {
  struct Case {
    Error error;
    std::string text;
  };
  const Case cases[] = {
      {telemetry::unexpected_eof(),
       "Error { kind: UnexpectedEof, message: \"failed to fill whole buffer\" }"},
      {telemetry::write_zero(),
       "Error { kind: WriteZero, message: \"failed to write whole buffer\" }"},
      // A double quote and a backslash are escaped; other characters are kept as they are.
      {telemetry::invalid_data("a \"b\" \\c\td"),
       "Error { kind: InvalidData, message: \"a \\\"b\\\" \\\\c\td\" }"},
      {telemetry::invalid_input("output file is the input recording"),
       "Error { kind: InvalidInput, message: \"output file is the input recording\" }"},
      {telemetry::parse_int_error(telemetry::ParseIntKind::Empty), "ParseIntError { kind: Empty }"},
      {telemetry::parse_int_error(telemetry::ParseIntKind::NegOverflow),
       "ParseIntError { kind: NegOverflow }"},
      {telemetry::streamed_write_error(telemetry::write_zero()),
       "Error(\"failed to write whole buffer\", line: 0, column: 0)"},
  };
  for (const Case& c : cases) EXPECT_EQ(describe(c.error), c.text);
}

// An error code names its system, so an error of another system is never described with this
// system's text for the same number.
TEST(ErrorText, ACodeKeepsItsCategory) {
  EXPECT_EQ(telemetry::os_error(2).category, telemetry::platform::kErrorCategory);
  const ErrorCategory other = telemetry::platform::kErrorCategory == ErrorCategory::PosixErrno
                                  ? ErrorCategory::WindowsError
                                  : ErrorCategory::PosixErrno;
  const Error foreign = telemetry::os_error(other, 2);
  EXPECT_STREQ(telemetry::os_error_kind(foreign), "Uncategorized");
  const std::string name = other == ErrorCategory::PosixErrno ? "POSIX" : "Windows";
  EXPECT_EQ(describe(foreign),
            "Os { code: 2, kind: Uncategorized, message: \"" + name + " error 2\" }");

  const Error streamed = telemetry::streamed_write_error(foreign);
  EXPECT_EQ(streamed.category, other);
  EXPECT_EQ(describe(streamed), "Error(\"" + name + " error 2 (os error 2)\", line: 0, column: 0)");
  EXPECT_EQ(telemetry::streamed_write_error(telemetry::write_zero()).category, ErrorCategory::None);
}

}  // namespace
