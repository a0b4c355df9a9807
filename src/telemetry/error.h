#pragma once
// The one error type of the toolkit. Every fallible step returns it unchanged to the run driver,
// which prints "Error: " + describe() and exits with status 1.

#include <string>

namespace telemetry {

struct Error {
  enum class Form {
    /// An operating-system error: code is the error number.
    Os,
    /// A read reached the end of the file before its byte count was complete.
    UnexpectedEof,
    /// A write was accepted with zero bytes.
    WriteZero,
    /// A self-described error: kind_name and message (InvalidData, InvalidInput, ...).
    Custom,
    /// A write error met while streaming the session document into its output file;
    /// code is the error number, or 0 for a write of zero bytes.
    StreamedWrite,
    /// A lap-number argument that is not a signed 32-bit decimal integer; kind_name is the kind.
    ParseInt,
  };

  Form form = Form::Custom;
  int code = 0;
  std::string kind_name;
  std::string message;

  /// The text that follows "Error: " on the error line.
  std::string describe() const;
};

/// The operating-system error for an error number (errno).
Error os_error(int code);
Error unexpected_eof();
Error write_zero();
/// "Error { kind: {kind}, message: \"{message}\" }".
Error custom_error(std::string kind, std::string message);
Error invalid_data(std::string message);
/// The streamed-output form of a write error (os or write-zero) met while writing a file.
Error streamed_write_error(const Error& cause);

/// The category name of an error number: NotFound, PermissionDenied, ... or Uncategorized.
const char* os_error_kind(int code);

}  // namespace telemetry
