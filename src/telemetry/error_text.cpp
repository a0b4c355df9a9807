// SPDX-License-Identifier: MIT
#include "ibt/error_text.h"

#include "telemetry/platform.h"

namespace ibt {
namespace {

// Quotes text as the error line does: a double quote or backslash gets a backslash before it.
std::string quoted(const std::string& text) {
  // Example: a"b becomes "a\"b" with the surrounding quotes; no other character is escaped,
  // control characters included.
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  out += '"';
  return out;
}

const char* category_name(ErrorCategory category) {
  switch (category) {
    case ErrorCategory::PosixErrno:
      return "POSIX error";
    case ErrorCategory::WindowsError:
      return "Windows error";
    case ErrorCategory::WasiErrno:
      return "WASI error";
    case ErrorCategory::None:
      break;
  }
  return "error";
}

}  // namespace

// A number from another system's category is not looked up, because the running system's table
// would give it a wrong name.
const char* os_error_kind(const Error& error) {
  if (error.category != platform::kErrorCategory) return "Uncategorized";
  return platform::error_kind(error.code);
}

std::string os_error_message(const Error& error) {
  // Only the running system can tell what its numbers mean.
  if (error.category != platform::kErrorCategory) {
    return std::string(category_name(error.category)) + " " + std::to_string(error.code);
  }
  std::string text = platform::error_message(error.code);
  // Strips trailing spaces and the controls from tab to carriage return, such as the line break a
  // system message may end with.
  while (!text.empty() && (text.back() == ' ' || (text.back() >= '\t' && text.back() <= '\r'))) {
    text.pop_back();
  }
  return text;
}

std::string describe(const Error& error) {
  switch (error.kind) {
    case Error::Kind::Os:
      return "Os { code: " + std::to_string(error.code) + ", kind: " + os_error_kind(error) +
             ", message: " + quoted(os_error_message(error)) + " }";
    case Error::Kind::UnexpectedEof:
      return "Error { kind: UnexpectedEof, message: \"failed to fill whole buffer\" }";
    case Error::Kind::WriteZero:
      return "Error { kind: WriteZero, message: \"failed to write whole buffer\" }";
    case Error::Kind::InvalidData:
      return "Error { kind: InvalidData, message: " + quoted(error.message) + " }";
    case Error::Kind::InvalidInput:
      return "Error { kind: InvalidInput, message: " + quoted(error.message) + " }";
    // Code 0 marks a WriteZero cause (see streamed_write_error); any other code shows the system
    // message followed by "(os error N)" with its number.
    case Error::Kind::StreamedWrite: {
      const std::string text = error.code != 0 ? os_error_message(error) + " (os error " +
                                                     std::to_string(error.code) + ")"
                                               : std::string("failed to write whole buffer");
      return "Error(" + quoted(text) + ", line: 0, column: 0)";
    }
    // For ParseInt the message holds the kind's name, printed without quotes.
    case Error::Kind::ParseInt:
      return "ParseIntError { kind: " + error.message + " }";
  }
  // Reached only for a kind value outside the enumeration, as every enumerator returns above; the
  // stored message is then returned as it stands.
  return error.message;
}

}  // namespace ibt
