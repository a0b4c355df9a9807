#include "telemetry/error.h"

#include "telemetry/platform.h"

namespace telemetry {
namespace {

// Quotes text as the error line does: a double quote or backslash gets a backslash before it.
std::string quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  out += '"';
  return out;
}

/// The system's text for an error code, without the white space at its end.
std::string system_message(int code) {
  std::string text = platform::error_message(code);
  while (!text.empty() && (text.back() == ' ' || (text.back() >= '\t' && text.back() <= '\r'))) {
    text.pop_back();
  }
  return text;
}

}  // namespace

const char* os_error_kind(int code) {
  return platform::error_kind(code);
}

Error os_error(int code) {
  return Error{Error::Form::Os, code, os_error_kind(code), ""};
}
Error unexpected_eof() {
  return Error{Error::Form::UnexpectedEof, 0, "UnexpectedEof", ""};
}
Error write_zero() {
  return Error{Error::Form::WriteZero, 0, "WriteZero", ""};
}

Error custom_error(std::string kind, std::string message) {
  return Error{Error::Form::Custom, 0, std::move(kind), std::move(message)};
}

Error invalid_data(std::string message) {
  return custom_error("InvalidData", std::move(message));
}

Error streamed_write_error(const Error& cause) {
  Error e{Error::Form::StreamedWrite, 0, "", ""};
  if (cause.form == Error::Form::Os) e.code = cause.code;
  return e;
}

std::string Error::describe() const {
  switch (form) {
    case Form::Os:
      return "Os { code: " + std::to_string(code) + ", kind: " + kind_name +
             ", message: " + quoted(system_message(code)) + " }";
    case Form::UnexpectedEof:
      return "Error { kind: UnexpectedEof, message: \"failed to fill whole buffer\" }";
    case Form::WriteZero:
      return "Error { kind: WriteZero, message: \"failed to write whole buffer\" }";
    case Form::Custom:
      return "Error { kind: " + kind_name + ", message: " + quoted(message) + " }";
    case Form::StreamedWrite: {
      std::string text = code != 0
                             ? system_message(code) + " (os error " + std::to_string(code) + ")"
                             : std::string("failed to write whole buffer");
      return "Error(" + quoted(text) + ", line: 0, column: 0)";
    }
    case Form::ParseInt:
      return "ParseIntError { kind: " + kind_name + " }";
  }
  return message;
}

}  // namespace telemetry
