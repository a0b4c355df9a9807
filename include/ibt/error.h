// SPDX-License-Identifier: MIT
#pragma once
// The one error type of the library: what every Result (result.h) holds when a step fails. Its
// kind says what went wrong; an operating-system error carries the system's code with the
// numbering it belongs to. describe (error_text.h) gives the text the tools print.
//
//   auto file = ibt::open_ibt_file(path, ibt::OpenOptions{});
//   if (!file && file.error().kind == ibt::Error::Kind::UnexpectedEof) {
//     // the recording is cut short
//   }

#include <cstdint>
#include <string>

namespace ibt {

/// Whose numbering an operating-system error code follows: the same number means another error
/// on another system.
enum class ErrorCategory : std::uint8_t {
  None,          // not an operating-system error
  PosixErrno,    // errno of a POSIX system
  WindowsError,  // a Windows system error code (GetLastError)
  WasiErrno,     // errno of the WebAssembly system interface
};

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
    /// An argument that is not a signed 32-bit decimal integer; message is how it fails:
    /// Empty, InvalidDigit, PosOverflow or NegOverflow.
    ParseInt,
  };

  Kind kind = Kind::InvalidData;
  /// Os and StreamedWrite: the category of code.
  ErrorCategory category = ErrorCategory::None;
  int code = 0;
  std::string message;  // InvalidData, InvalidInput and ParseInt
};

/// The operating-system error for an error number of the system the program runs on.
Error os_error(int code);
/// The operating-system error for an error number of the given category.
Error os_error(ErrorCategory category, int code);
Error unexpected_eof();
Error write_zero();
/// "Error { kind: InvalidData, message: \"{message}\" }".
Error invalid_data(std::string message);
/// "Error { kind: InvalidInput, message: \"{message}\" }".
Error invalid_input(std::string message);
/// "ParseIntError { kind: {kind} }".
Error parse_int_error(std::string kind);
/// The streamed-output form of a write error (operating-system or write-zero) met while a
/// document was being written into a file.
Error streamed_write_error(const Error& cause);

}  // namespace ibt
