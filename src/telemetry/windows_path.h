// SPDX-License-Identifier: MIT
#pragma once
// The form of a path that the Windows wide file functions (CreateFileW and the like) accept
// past MAX_PATH (260 UTF-16 code units, the terminating NUL included). A long path is made
// absolute and normalised the way the system would do it, then prefixed \\?\ (or \\?\UNC\ for
// a share), which hands it to the file system as it is. Plain text work, free of the system, so
// that it is tested on every platform; the Windows platform file applies it to every path it
// opens.
//
//   windows_long_path("..\\laps\\a.ibt", "C:\\Users\\me\\Telemetry")  // short: unchanged
//   windows_long_path(<a path of 300 characters on C:>, cwd)       // "\\\\?\\C:\\..."

#include <string>
#include <string_view>

namespace ibt {

/// `path` (UTF-8) in the form CreateFileW opens at any length. A path whose full form fits in
/// MAX_PATH is returned unchanged, so that short paths behave exactly as the system handles them
/// (device names such as NUL included). A longer one is resolved against `current_directory`
/// (an absolute path, as GetCurrentDirectoryW gives it) when relative or rooted without a drive;
/// forward slashes become backslashes, runs of separators one, `.` and `..` components are
/// resolved (never above the drive or share), the trailing dots and spaces of the last component
/// are dropped, and the result is prefixed `\\?\` (a drive) or `\\?\UNC\` (a share). Paths that
/// already start with `\\?\`, `\\.\` or `\??\` are returned unchanged. A drive-relative path
/// (`D:laps\a.ibt`) on another drive than the current directory's is taken from that drive's root.
std::string windows_long_path(std::string_view path, std::string_view current_directory);

}  // namespace ibt
