// SPDX-License-Identifier: MIT
#include "telemetry/windows_path.h"

#include <cstddef>
#include <vector>

namespace ibt {
namespace {

/// MAX_PATH: the longest path of the classic wide functions, its terminating NUL included.
constexpr std::size_t kMaxPath = 260;
/// The prefixes that hand a path to the file system as it is, on a drive and on a share.
constexpr std::string_view kVerbatim = R"(\\?\)";
constexpr std::string_view kVerbatimUnc = R"(\\?\UNC\)";

bool is_separator(char c) {
  return c == '\\' || c == '/';
}

bool is_letter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

char upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

/// The length of UTF-8 text in UTF-16 code units: one per character, two above U+FFFF.
std::size_t utf16_length(std::string_view text) {
  std::size_t n = 0;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte & 0xC0) != 0x80) n += byte >= 0xF0 ? 2 : 1;
  }
  return n;
}

/// `\\?\`, `\\.\`, `\??\` or their forms with forward slashes: the system takes such a path as
/// it is.
bool is_device_path(std::string_view path) {
  if (path.size() < 4 || !is_separator(path[3])) return false;
  if (path[0] == '\\' && path[1] == '?' && path[2] == '?') return true;
  return is_separator(path[0]) && is_separator(path[1]) && (path[2] == '?' || path[2] == '.');
}

bool starts_with_drive(std::string_view path) {
  return path.size() >= 2 && is_letter(path[0]) && path[1] == ':';
}

bool is_unc(std::string_view path) {
  return path.size() >= 2 && is_separator(path[0]) && is_separator(path[1]);
}

/// A path split at its root: `C:` or `\\server\share`, and what follows.
struct RootedPath {
  std::string root;
  std::string_view rest;
};

/// The root of an absolute path (a drive followed by a separator, or a share), or none.
bool split_absolute(std::string_view path, RootedPath& out) {
  if (starts_with_drive(path) && path.size() >= 3 && is_separator(path[2])) {
    out = {{upper(path[0]), ':'}, path.substr(2)};
    return true;
  }
  if (!is_unc(path)) return false;
  // \\server\share: both names, each ended by a separator or the end.
  std::size_t i = 2;
  std::string root = "\\\\";
  for (int name = 0; name < 2; ++name) {
    const std::size_t start = i;
    while (i < path.size() && !is_separator(path[i])) ++i;
    if (i == start) return false;
    if (name == 1) root += '\\';
    root += path.substr(start, i - start);
    while (name == 0 && i < path.size() && is_separator(path[i])) ++i;
  }
  out = {std::move(root), path.substr(i)};
  return true;
}

/// The absolute form of `path` against the current directory: its root and the components that
/// follow it, not yet normalised.
RootedPath make_absolute(std::string_view path, std::string_view current_directory,
                         std::string& joined) {
  RootedPath rooted;
  if (split_absolute(path, rooted)) return rooted;
  // A current directory set through a long path can itself carry the prefix.
  std::string unprefixed;
  if (current_directory.starts_with(kVerbatimUnc)) {
    unprefixed = R"(\\)" + std::string(current_directory.substr(kVerbatimUnc.size()));
    current_directory = unprefixed;
  } else if (current_directory.starts_with(kVerbatim)) {
    current_directory.remove_prefix(kVerbatim.size());
  }
  RootedPath current;
  if (!split_absolute(current_directory, current)) current = {"C:", {}};
  if (starts_with_drive(path)) {
    // D:laps\a.ibt: relative to the current directory when it is on that drive; the system
    // keeps no other drive's current directory for a process, so otherwise from the root.
    const std::string drive{upper(path[0]), ':'};
    joined = drive == current.root ? std::string(current.rest) + '\\' : std::string("\\");
    joined += path.substr(2);
    return {drive, joined};
  }
  if (!path.empty() && is_separator(path[0])) return {current.root, path};  // \laps\a.ibt
  joined = std::string(current.rest) + '\\';
  joined += path;
  return {current.root, joined};
}

}  // namespace

std::string windows_long_path(std::string_view path, std::string_view current_directory) {
  RootedPath share;
  // Left to the system: nothing, a path it takes as it is, a share without its share name.
  if (path.empty() || is_device_path(path) || (is_unc(path) && !split_absolute(path, share))) {
    return std::string(path);
  }
  std::string joined;
  const RootedPath rooted = make_absolute(path, current_directory, joined);

  std::vector<std::string_view> parts;
  std::string_view rest = rooted.rest;
  while (!rest.empty()) {
    std::size_t end = 0;
    while (end < rest.size() && !is_separator(rest[end])) ++end;
    const std::string_view part = rest.substr(0, end);
    rest.remove_prefix(end < rest.size() ? end + 1 : end);
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    parts.push_back(part);
  }
  // The system drops the trailing dots and spaces of the last component ("lap.ibt. " names
  // "lap.ibt"); under the prefix they would be part of the name.
  const bool ends_with_separator = !path.empty() && is_separator(path.back());
  if (!ends_with_separator && !parts.empty()) {
    std::string_view& last = parts.back();
    while (!last.empty() && (last.back() == '.' || last.back() == ' ')) last.remove_suffix(1);
    if (last.empty()) parts.pop_back();
  }

  std::string full = rooted.root;
  for (const std::string_view part : parts) {
    full += '\\';
    full += part;
  }
  if (parts.empty() || ends_with_separator) full += '\\';
  if (utf16_length(full) < kMaxPath) return std::string(path);
  if (is_unc(full)) return std::string(kVerbatimUnc) + full.substr(2);
  return std::string(kVerbatim) + full;
}

}  // namespace ibt
