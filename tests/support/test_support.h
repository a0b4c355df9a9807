// SPDX-License-Identifier: MIT
#pragma once
// Helpers shared by the tests: temporary folders, running a tool's run function with captured
// streams, and the fixture writer for small recordings (ibtwrite::IbtFixture).

#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ibt/ibt_file.h"
#include "ibtwrite/ibt_writer.h"
#include "telemetry/console.h"

namespace testing_support {

using ibtwrite::IbtFixture;
using ibtwrite::VarType;

/// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  /// path() + "/" + name.
  std::string file(std::string_view name) const;

 private:
  std::string path_;
};

/// Opening as a whole-session analysis does: the session text is read, and record 0 falls back
/// to the end of the session text.
inline const ibt::OpenOptions kWithSessionText{ibt::RecordStart::DataOffsetOrAfterSessionText,
                                               true};

/// An input of the bytes of a recording held in memory (which must outlive the input).
inline std::unique_ptr<ibt::ByteInput> memory_input(std::string_view bytes) {
  return ibt::memory_input(
      std::span(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()));
}

/// A reader of the bytes of a recording held in memory (which must outlive the reader).
inline ibt::BufferedReader memory_reader(std::string_view bytes) {
  return ibt::BufferedReader(memory_input(bytes));
}

struct RunOutput {
  int status = -1;
  std::string out;
  std::string err;
};

/// The signature of a tool's run driver.
using RunFunction = std::function<int(std::span<const std::string>, const ibt::Console&)>;

/// Calls run with the arguments (the program name first) and returns what it wrote.
RunOutput run_captured(const RunFunction& run, std::vector<std::string> args);

/// A path given in UTF-8, as the system takes it (on Windows a narrow string would go through the
/// ANSI code page). The file helpers below take their paths in UTF-8.
std::filesystem::path utf8_path(std::string_view path);

/// Reads a whole file (empty when it cannot be read).
std::string read_file(const std::string& path);
/// Replaces the file at path with bytes; false when they could not all be written.
bool write_file(const std::string& path, std::string_view bytes);
bool file_exists(const std::string& path);

/// The last line of text, without its line feed.
std::string last_line(std::string_view text);

/// Windows error codes that the tests expect.
inline constexpr int kWindowsFileNotFound = 2;
inline constexpr int kWindowsPathNotFound = 3;
inline constexpr int kWindowsAccessDenied = 5;
inline constexpr int kWindowsNegativeSeek = 131;

/// An operating-system error as this system describes it: linux_text as it stands on POSIX
/// systems; on Windows, the description of windows_code with the system's own text for it.
std::string os_error_text(std::string_view linux_text, int windows_code);
/// False on Windows, where the POSIX-only cases (/dev/full, modes, FIFOs) are left out.
bool posix_system();

}  // namespace testing_support
