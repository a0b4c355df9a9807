// SPDX-License-Identifier: MIT
#pragma once
// A scratch folder for harnesses that need real files (a recording named as its own output).

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <system_error>

#include "bytes.h"

namespace ibtfuzz {

/// One scratch folder per process for the recording, removed at exit.
class ScratchDir {
 public:
  static ScratchDir& instance() {
    static ScratchDir dir;
    return dir;
  }
  std::string recording() const { return path_ + "/recording.ibt"; }

  ~ScratchDir() {
    std::error_code ec;
    std::filesystem::remove(recording(), ec);
    std::filesystem::remove(path_, ec);
  }

 private:
  ScratchDir() {
    std::error_code ec;
    const std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    // A folder of this process's own: the name holds the address of a local, tried until new.
    for (std::uintptr_t n = reinterpret_cast<std::uintptr_t>(&ec);; ++n) {
      const std::filesystem::path dir = base / ("ibt-fuzz-" + std::to_string(n % 1000000007));
      if (std::filesystem::create_directory(dir, ec)) {
        path_ = dir.string();
        return;
      }
      if (ec) {
        std::fprintf(stderr, "ibt fuzz: cannot create a folder under %s: %s\n",
                     base.string().c_str(), ec.message().c_str());
        std::abort();
      }
    }
  }
  std::string path_;
};

/// Replaces the file at path with bytes; aborts when that is impossible (a broken harness, not
/// a finding).
inline void write_whole_file(const std::string& path, Bytes bytes) {
  std::error_code ec;
  std::filesystem::remove(path, ec);
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  f.close();
  if (!f) {
    std::fprintf(stderr, "ibt fuzz: cannot write %s\n", path.c_str());
    std::abort();
  }
}

/// The whole file, or nothing when it does not exist.
inline std::optional<std::string> read_whole_file(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

}  // namespace ibtfuzz
