// SPDX-License-Identifier: MIT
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

}  // namespace

const char* os_error_kind(int code) {
  return platform::error_kind(code);
}

std::string os_error_message(int code) {
  std::string text = platform::error_message(code);
  while (!text.empty() && (text.back() == ' ' || (text.back() >= '\t' && text.back() <= '\r'))) {
    text.pop_back();
  }
  return text;
}

Error os_error(int code) {
  return Error{Error::Kind::Os, code, {}, {}};
}
Error unexpected_eof() {
  return Error{Error::Kind::UnexpectedEof, 0, {}, {}};
}
Error write_zero() {
  return Error{Error::Kind::WriteZero, 0, {}, {}};
}
Error invalid_data(std::string message) {
  return Error{Error::Kind::InvalidData, 0, {}, std::move(message)};
}
Error invalid_input(std::string message) {
  return Error{Error::Kind::InvalidInput, 0, {}, std::move(message)};
}
Error parse_int_error(ParseIntKind kind) {
  return Error{Error::Kind::ParseInt, 0, kind, {}};
}

Error streamed_write_error(const Error& cause) {
  return Error{Error::Kind::StreamedWrite, cause.kind == Error::Kind::Os ? cause.code : 0, {}, {}};
}

namespace {

const char* parse_int_kind_name(ParseIntKind kind) {
  switch (kind) {
    case ParseIntKind::Empty:
      return "Empty";
    case ParseIntKind::InvalidDigit:
      return "InvalidDigit";
    case ParseIntKind::PosOverflow:
      return "PosOverflow";
    case ParseIntKind::NegOverflow:
      return "NegOverflow";
  }
  return "InvalidDigit";
}

}  // namespace

std::string Error::describe() const {
  switch (kind) {
    case Kind::Os:
      return "Os { code: " + std::to_string(code) + ", kind: " + os_error_kind(code) +
             ", message: " + quoted(os_error_message(code)) + " }";
    case Kind::UnexpectedEof:
      return "Error { kind: UnexpectedEof, message: \"failed to fill whole buffer\" }";
    case Kind::WriteZero:
      return "Error { kind: WriteZero, message: \"failed to write whole buffer\" }";
    case Kind::InvalidData:
      return "Error { kind: InvalidData, message: " + quoted(message) + " }";
    case Kind::InvalidInput:
      return "Error { kind: InvalidInput, message: " + quoted(message) + " }";
    case Kind::StreamedWrite: {
      const std::string text =
          code != 0 ? os_error_message(code) + " (os error " + std::to_string(code) + ")"
                    : std::string("failed to write whole buffer");
      return "Error(" + quoted(text) + ", line: 0, column: 0)";
    }
    case Kind::ParseInt:
      return std::string("ParseIntError { kind: ") + parse_int_kind_name(parse_int) + " }";
  }
  return message;
}

}  // namespace telemetry
