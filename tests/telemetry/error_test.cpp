// SPDX-License-Identifier: MIT
// The error values themselves: what each kind carries (error_text_test.cpp checks their text).

#include "ibt/error.h"

#include <gtest/gtest.h>

#include <string>

#include "telemetry/platform.h"

namespace {

using ibt::Error;
using ibt::ErrorCategory;
using Kind = ibt::Error::Kind;

struct Expected {
  Kind kind;
  ErrorCategory category;
  int code;
  std::string message;
};

void expect_error(const Error& error, const Expected& expected, const char* what) {
  EXPECT_EQ(error.kind, expected.kind) << what;
  EXPECT_EQ(error.category, expected.category) << what;
  EXPECT_EQ(error.code, expected.code) << what;
  EXPECT_EQ(error.message, expected.message) << what;
}

// Only operating-system errors (and their streamed form) carry a code and its category; only
// the errors with a text of their own carry a message.
TEST(Error, EachFormCarriesItsKindCodeAndMessage) {
  constexpr ErrorCategory kHere = ibt::platform::kErrorCategory;
  struct Case {
    const char* what;
    Error error;
    Expected expected;
  };
  const Case cases[] = {
      {"os_error(code)", ibt::os_error(13), {Kind::Os, kHere, 13, ""}},
      {"os_error(category, code)",
       ibt::os_error(ErrorCategory::WasiErrno, 44),
       {Kind::Os, ErrorCategory::WasiErrno, 44, ""}},
      {"os_error of code 0",
       ibt::os_error(ErrorCategory::WindowsError, 0),
       {Kind::Os, ErrorCategory::WindowsError, 0, ""}},
      {"unexpected_eof", ibt::unexpected_eof(), {Kind::UnexpectedEof, ErrorCategory::None, 0, ""}},
      {"write_zero", ibt::write_zero(), {Kind::WriteZero, ErrorCategory::None, 0, ""}},
      {"invalid_data",
       ibt::invalid_data("channel Lap does not fit"),
       {Kind::InvalidData, ErrorCategory::None, 0, "channel Lap does not fit"}},
      {"invalid_input",
       ibt::invalid_input("output file is the input recording"),
       {Kind::InvalidInput, ErrorCategory::None, 0, "output file is the input recording"}},
      {"parse_int_error",
       ibt::parse_int_error("PosOverflow"),
       {Kind::ParseInt, ErrorCategory::None, 0, "PosOverflow"}},
      // A write error met while a document streams into its file keeps the system's code and
      // its category; a write of zero bytes has neither.
      {"streamed from an operating-system error",
       ibt::streamed_write_error(ibt::os_error(ErrorCategory::PosixErrno, 28)),
       {Kind::StreamedWrite, ErrorCategory::PosixErrno, 28, ""}},
      {"streamed from a Windows error",
       ibt::streamed_write_error(ibt::os_error(ErrorCategory::WindowsError, 112)),
       {Kind::StreamedWrite, ErrorCategory::WindowsError, 112, ""}},
      {"streamed from a write of zero bytes",
       ibt::streamed_write_error(ibt::write_zero()),
       {Kind::StreamedWrite, ErrorCategory::None, 0, ""}},
      // Only those two reach it; anything else loses what it carried rather than passing a
      // code off as the system's.
      {"streamed from an error that is not the system's",
       ibt::streamed_write_error(ibt::invalid_data("x")),
       {Kind::StreamedWrite, ErrorCategory::None, 0, ""}},
  };
  for (const Case& c : cases) expect_error(c.error, c.expected, c.what);
}

}  // namespace
