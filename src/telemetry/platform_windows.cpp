// SPDX-License-Identifier: MIT
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// After windows.h, which they need.
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <algorithm>
#include <cstdio>
#include <span>
#include <string_view>

#include "telemetry/platform.h"
#include "telemetry/text_decode.h"
#include "telemetry/windows_path.h"

namespace ibt::platform {
namespace {

HANDLE handle_of(NativeFile file) {
  return reinterpret_cast<HANDLE>(file);
}

NativeFile native_of(HANDLE handle) {
  return reinterpret_cast<NativeFile>(handle);
}

Error last_error() {
  return os_error(static_cast<int>(::GetLastError()));
}

/// The system's UTF-16 text (little-endian in memory) as UTF-8; an unpaired surrogate becomes
/// U+FFFD.
std::string to_utf8(std::wstring_view text) {
  static_assert(sizeof(wchar_t) == 2, "UTF-16 code units");
  return utf8_from_utf16le(std::span(reinterpret_cast<const unsigned char*>(text.data()),
                                     text.size() * sizeof(wchar_t)));
}

/// UTF-8 to UTF-16 for the system's wide functions; malformed bytes become U+FFFD.
std::wstring to_wide(std::string_view text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(std::min<std::size_t>(text.size(), 0x7fffffff));
  const int n = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
  std::wstring out(static_cast<std::size_t>(std::max(n, 0)), L'\0');
  if (n > 0) ::MultiByteToWideChar(CP_UTF8, 0, text.data(), size, out.data(), n);
  return out;
}

/// A path as CreateFileW takes it at any length (prefixed \\?\ once longer than MAX_PATH).
std::wstring system_path(const std::string& path) {
  std::wstring current(::GetCurrentDirectoryW(0, nullptr), L'\0');
  const DWORD n = ::GetCurrentDirectoryW(static_cast<DWORD>(current.size()), current.data());
  current.resize(n < current.size() ? n : 0);
  return to_wide(windows_long_path(path, to_utf8(current)));
}

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

Result<NativeFile> create_file(const std::string& path, DWORD access, DWORD disposition) {
  const HANDLE h = ::CreateFileW(system_path(path).c_str(), access, kShareAll, nullptr, disposition,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return Failure(last_error());
  return native_of(h);
}

/// The largest transfer of one ReadFile or WriteFile call.
constexpr std::size_t kMaxTransfer = std::size_t{1} << 30;

/// Writes to a console: the UTF-8 text as UTF-16 through WriteConsoleW, so that names print
/// whatever the console's code page. A character cut at the end of one write is completed by the
/// next.
class ConsoleWriter {
 public:
  Result<std::size_t> write(HANDLE h, const char* data, std::size_t n) {
    std::string text = pending_;
    text.append(data, n);
    // Keep an incomplete UTF-8 sequence at the end for the next write.
    std::size_t cut = text.size();
    for (std::size_t back = 1; back <= 3 && back <= text.size(); ++back) {
      const auto byte = static_cast<unsigned char>(text[text.size() - back]);
      if ((byte & 0xC0) != 0x80) {
        const std::size_t need = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        if (need > back) cut = text.size() - back;
        break;
      }
    }
    pending_ = text.substr(cut);
    const std::wstring wide = to_wide(std::string_view(text).substr(0, cut));
    std::size_t done = 0;
    while (done < wide.size()) {
      DWORD put = 0;
      const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(wide.size() - done, 8192));
      if (!::WriteConsoleW(h, wide.data() + done, chunk, &put, nullptr))
        return Failure(last_error());
      if (put == 0) return std::size_t{0};
      done += put;
    }
    return n;
  }

 private:
  std::string pending_;
};

bool is_console(HANDLE h) {
  DWORD mode = 0;
  return h != nullptr && h != INVALID_HANDLE_VALUE && ::GetConsoleMode(h, &mode) != 0;
}

ConsoleWriter& console_writer(HANDLE h) {
  static ConsoleWriter out;
  static ConsoleWriter err;
  return h == ::GetStdHandle(STD_ERROR_HANDLE) ? err : out;
}

}  // namespace

Result<NativeFile> open_for_reading(const std::string& path) {
  return create_file(path, GENERIC_READ, OPEN_EXISTING);
}

Result<NativeFile> create_for_writing(const std::string& path) {
  return create_file(path, GENERIC_WRITE, CREATE_ALWAYS);
}

Result<std::size_t> read_some(NativeFile file, unsigned char* dst, std::size_t n) {
  DWORD got = 0;
  if (!::ReadFile(handle_of(file), dst, static_cast<DWORD>(std::min(n, kMaxTransfer)), &got,
                  nullptr)) {
    // A pipe whose writer has gone is at its end.
    if (::GetLastError() == ERROR_BROKEN_PIPE) return std::size_t{0};
    return Failure(last_error());
  }
  return static_cast<std::size_t>(got);
}

Result<std::size_t> write_some(NativeFile file, const char* data, std::size_t n) {
  const HANDLE h = handle_of(file);
  if (h == nullptr || h == INVALID_HANDLE_VALUE) return Failure(os_error(ERROR_INVALID_HANDLE));
  if (is_console(h)) return console_writer(h).write(h, data, n);
  DWORD put = 0;
  if (!::WriteFile(h, data, static_cast<DWORD>(std::min(n, kMaxTransfer)), &put, nullptr)) {
    return Failure(last_error());
  }
  return static_cast<std::size_t>(put);
}

Result<void> seek(NativeFile file, std::int64_t position) {
  LARGE_INTEGER to;
  to.QuadPart = position;
  if (!::SetFilePointerEx(handle_of(file), to, nullptr, FILE_BEGIN)) return Failure(last_error());
  return {};
}

Result<void> close(NativeFile file) {
  if (!::CloseHandle(handle_of(file))) return Failure(last_error());
  return {};
}

bool is_same_file(NativeFile file, const std::string& path) {
  BY_HANDLE_FILE_INFORMATION open_info;
  if (!::GetFileInformationByHandle(handle_of(file), &open_info)) return false;
  // No access asked for: only the file's identity is read, whatever its permissions.
  const HANDLE h = ::CreateFileW(system_path(path).c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION path_info;
  const bool known = ::GetFileInformationByHandle(h, &path_info) != 0;
  ::CloseHandle(h);
  return known && open_info.dwVolumeSerialNumber == path_info.dwVolumeSerialNumber &&
         open_info.nFileIndexHigh == path_info.nFileIndexHigh &&
         open_info.nFileIndexLow == path_info.nFileIndexLow;
}

NativeFile standard_output() {
  return native_of(::GetStdHandle(STD_OUTPUT_HANDLE));
}
NativeFile standard_error() {
  return native_of(::GetStdHandle(STD_ERROR_HANDLE));
}

const int kNegativeSeekError = ERROR_NEGATIVE_SEEK;

const char* error_kind(int code) {
  switch (static_cast<DWORD>(code)) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return "NotFound";
    case ERROR_ACCESS_DENIED:
      return "PermissionDenied";
    case ERROR_ALREADY_EXISTS:
    case ERROR_FILE_EXISTS:
      return "AlreadyExists";
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return "StorageFull";
    case ERROR_INVALID_NAME:
      return "InvalidFilename";
    case ERROR_WRITE_PROTECT:
      return "ReadOnlyFilesystem";
    case ERROR_FILE_TOO_LARGE:
      return "FileTooLarge";
    case ERROR_NOT_SUPPORTED:
      return "Unsupported";
    case ERROR_NEGATIVE_SEEK:
      return "InvalidInput";
    default:
      return "Uncategorized";
  }
}

std::string error_message(int code) {
  wchar_t* buffer = nullptr;
  const DWORD n = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::string text = n > 0 && buffer != nullptr ? to_utf8(std::wstring_view(buffer, n))
                                                : "Unknown error " + std::to_string(code);
  if (buffer != nullptr) ::LocalFree(buffer);
  return text;
}

std::vector<std::string> start_process(int argc, char** argv) {
  // No dialog box for a drive without a medium or a crash: an error value or an exit status.
  ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
  // The C runtime's streams too never turn a line feed into a carriage return and line feed.
  (void)::_setmode(::_fileno(stdout), _O_BINARY);
  (void)::_setmode(::_fileno(stderr), _O_BINARY);
  // The command line as the system holds it, in UTF-16, rather than argv in the ANSI code page.
  int count = 0;
  wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  std::vector<std::string> args;
  if (wide == nullptr) return std::vector<std::string>(argv, argv + argc);
  for (int i = 0; i < count; ++i) args.push_back(to_utf8(wide[i]));
  ::LocalFree(wide);
  return args;
}

}  // namespace ibt::platform
