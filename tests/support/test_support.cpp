// SPDX-License-Identifier: MIT
#include "support/test_support.h"

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace testing_support {

// Names are drawn from a 64-bit Mersenne Twister seeded by random_device, in 0..999,999,999, so
// separate test runs are unlikely to pick the same folder.
TempDir::TempDir() {
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  std::random_device seed;
  std::mt19937_64 pick(seed());
  for (;;) {
    const std::filesystem::path dir = base / ("ibt-test-" + std::to_string(pick() % 1000000000));
    // Creation fails when the folder already exists: then another name is tried.
    if (std::filesystem::create_directory(dir)) {
      // Replacing the permissions with owner_all leaves the folder readable, writable and
      // searchable by its owner alone.
      std::filesystem::permissions(dir, std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::replace);
      path_ = dir.string();
      return;
    }
  }
}

// The error_code overload reports failure in ec, which is dropped, so the destructor does not
// throw when removal fails.
TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::string TempDir::file(std::string_view name) const {
  return path_ + "/" + std::string(name);
}

RunOutput run_captured(const RunFunction& run, std::vector<std::string> args) {
  ibt::StringSink out;
  ibt::StringSink err;
  RunOutput result;
  // The run writes into two string sinks through one Console, and their text is copied out only
  // after run returns.
  result.status = run(args, ibt::Console{out, err});
  result.out = out.text();
  result.err = err.text();
  return result;
}

std::filesystem::path utf8_path(std::string_view path) {
  // Building from a u8string makes std::filesystem read the bytes as UTF-8 rather than in the
  // narrow native encoding.
  return std::filesystem::path(std::u8string(path.begin(), path.end()));
}

std::string read_file(const std::string& path) {
  std::ifstream f(utf8_path(path), std::ios::binary);
  std::ostringstream s;
  // When the file did not open, nothing is inserted and the result stays empty.
  s << f.rdbuf();
  return s.str();
}

bool write_file(const std::string& path, std::string_view bytes) {
  std::ofstream f(utf8_path(path), std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return f.good();
}

bool file_exists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::exists(utf8_path(path), ec);
}

std::string last_line(std::string_view text) {
  // One trailing line feed is dropped first; when no other line feed remains, rfind gives npos and
  // npos + 1 wraps to 0, so the whole text is returned.
  if (text.ends_with('\n')) text.remove_suffix(1);
  return std::string(text.substr(text.rfind('\n') + 1));
}

}  // namespace testing_support
