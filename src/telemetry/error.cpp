// SPDX-License-Identifier: MIT
#include "ibt/error.h"

#include "telemetry/platform.h"

namespace ibt {

// Tags the number with the running system's category, so describe can later ask this same system
// for its name and message.
Error os_error(int code) {
  return os_error(platform::kErrorCategory, code);
}
Error os_error(ErrorCategory category, int code) {
  return Error{Error::Kind::Os, category, code, {}};
}
Error unexpected_eof() {
  return Error{Error::Kind::UnexpectedEof, ErrorCategory::None, 0, {}};
}
Error write_zero() {
  return Error{Error::Kind::WriteZero, ErrorCategory::None, 0, {}};
}
Error invalid_data(std::string message) {
  return Error{Error::Kind::InvalidData, ErrorCategory::None, 0, std::move(message)};
}
Error invalid_input(std::string message) {
  return Error{Error::Kind::InvalidInput, ErrorCategory::None, 0, std::move(message)};
}
Error parse_int_error(std::string kind) {
  return Error{Error::Kind::ParseInt, ErrorCategory::None, 0, std::move(kind)};
}

// Keeps the category and number only for an Os cause; any other cause, such as WriteZero, gets
// code 0, which describe prints as the write-whole-buffer message.
Error streamed_write_error(const Error& cause) {
  const bool os = cause.kind == Error::Kind::Os;
  return Error{Error::Kind::StreamedWrite,
               os ? cause.category : ErrorCategory::None,
               os ? cause.code : 0,
               {}};
}

}  // namespace ibt
