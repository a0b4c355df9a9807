// SPDX-License-Identifier: MIT
#pragma once
// The one error type of the toolkit. Every fallible step returns it unchanged to the run driver,
// which prints "Error: " + describe() and exits with status 1.

#include <cstdint>
#include <string>

namespace telemetry {

/// How a lap-number argument fails to be a signed 32-bit decimal integer.
enum class ParseIntKind : std::uint8_t { Empty, InvalidDigit, PosOverflow, NegOverflow };

struct Error {
  enum class Kind : std::uint8_t {
    /// An operating-system error: code is the system's error number.
    Os,
    /// A read reached the end of the file before its byte count was complete.
    UnexpectedEof,
    /// A write was accepted with zero bytes.
    WriteZero,
    /// The recording contradicts itself (a negative length, a channel outside the record).
    InvalidData,
    /// The command line asks for something that cannot be done.
    InvalidInput,
    /// A write error met while a document was being streamed into its output file; code is the
    /// system's error number, or 0 for a write of zero bytes.
    StreamedWrite,
    /// A lap-number argument that is not a signed 32-bit decimal integer.
    ParseInt,
  };

  Kind kind = Kind::InvalidData;
  int code = 0;
  ParseIntKind parse_int = ParseIntKind::Empty;
  std::string message;  // InvalidData and InvalidInput

  /// The text that follows "Error: " on the error line.
  std::string describe() const;
};

/// The operating-system error for one of the system's error numbers.
Error os_error(int code);
Error unexpected_eof();
Error write_zero();
/// "Error { kind: InvalidData, message: \"{message}\" }".
Error invalid_data(std::string message);
/// "Error { kind: InvalidInput, message: \"{message}\" }".
Error invalid_input(std::string message);
/// "ParseIntError { kind: {kind} }".
Error parse_int_error(ParseIntKind kind);
/// The streamed-output form of a write error (operating-system or write-zero) met while a
/// document was being written into a file.
Error streamed_write_error(const Error& cause);

/// The category name of a system error number: NotFound, PermissionDenied, ... or Uncategorized.
const char* os_error_kind(int code);
/// The system's description of an error number, without white space at its end.
std::string os_error_message(int code);

}  // namespace telemetry
