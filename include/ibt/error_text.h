// SPDX-License-Identifier: MIT
#pragma once
// The text of an error as the tools print it after "Error: " (the form users and scripts match),
// shared by every front end that reports an Error.
//
//   auto file = ibt::open_ibt_file(path, ibt::OpenOptions{});
//   if (!file) std::fprintf(stderr, "Error: %s\n", ibt::describe(file.error()).c_str());

#include <string>

#include "ibt/error.h"

namespace ibt {

/// "Os { code: 2, kind: NotFound, message: \"No such file or directory\" }",
/// "Error { kind: InvalidData, message: \"...\" }", "ParseIntError { kind: Empty }", ...
std::string describe(const Error& error);

/// The kind name of an operating-system error: NotFound, PermissionDenied, ... or Uncategorized.
/// Codes of another system than the one the program runs on are Uncategorized.
const char* os_error_kind(const Error& error);
/// The system's description of an operating-system error, without white space at its end.
std::string os_error_message(const Error& error);

}  // namespace ibt
