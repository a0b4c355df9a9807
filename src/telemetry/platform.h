// SPDX-License-Identifier: MIT
#pragma once
// The operating system as the tools see it: files by path with 64-bit positions, the standard
// streams, the system's error codes and their texts, and the start of the process. One
// implementation per system (platform_posix.cpp, platform_windows.cpp); nothing else in the
// toolkit talks to the system directly.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ibt/result.h"

namespace ibt::platform {

/// An open file: a descriptor on POSIX systems, a handle on Windows.
using NativeFile = std::intptr_t;
inline constexpr NativeFile kNoFile = -1;

/// Opens a file for reading. A FIFO without a writer does not block the open.
Result<NativeFile> open_for_reading(const std::string& path);
/// Creates the file or empties it, for writing. A FIFO without a reader is an error, not a hang.
Result<NativeFile> create_for_writing(const std::string& path);
/// Reads at most n bytes; 0 at the end of the file. Interrupted reads are repeated.
Result<std::size_t> read_some(NativeFile file, unsigned char* dst, std::size_t n);
/// Writes at most n bytes and returns how many were taken. Interrupted writes are repeated.
Result<std::size_t> write_some(NativeFile file, const char* data, std::size_t n);
/// Moves to an absolute position; a negative one is refused by the system (InvalidInput).
Result<void> seek(NativeFile file, std::int64_t position);
/// Closes the file; a failure is reported (the file is closed all the same).
Result<void> close(NativeFile file);

/// Whether path names the file that is open as file (the same device and file number, which
/// links of either kind share). False when either cannot be examined.
bool is_same_file(NativeFile file, const std::string& path);

/// The standard output and error streams (written in binary: no line end is ever translated).
NativeFile standard_output();
NativeFile standard_error();

/// The numbering of this system's error codes.
inline constexpr ErrorCategory kErrorCategory =
#if defined(_WIN32)
    ErrorCategory::WindowsError;
#elif defined(__wasi__)
    ErrorCategory::WasiErrno;
#else
    ErrorCategory::PosixErrno;
#endif

/// The system's error code for a seek before the start of a file (EINVAL, ERROR_NEGATIVE_SEEK).
extern const int kNegativeSeekError;

/// The category name of a system error code: NotFound, PermissionDenied, ... or Uncategorized.
const char* error_kind(int code);
/// The system's text for an error code, as the system gives it.
std::string error_message(int code);

/// Prepares the process and returns its command line in UTF-8, the program first: a write to a
/// closed pipe fails instead of ending the process, closed standard streams are not taken over by
/// files opened later, and the standard streams are binary.
std::vector<std::string> start_process(int argc, char** argv);

}  // namespace ibt::platform
