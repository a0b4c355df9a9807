#include "support/test_support.h"

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace testing_support {

TempDir::TempDir() {
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  std::random_device seed;
  std::mt19937_64 pick(seed());
  for (;;) {
    const std::filesystem::path dir = base / ("ibt-test-" + std::to_string(pick() % 1000000000));
    // Creation fails when the folder already exists: then another name is tried.
    if (std::filesystem::create_directory(dir)) {
      std::filesystem::permissions(dir, std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::replace);
      path_ = dir.string();
      return;
    }
  }
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::string TempDir::file(std::string_view name) const {
  return path_ + "/" + std::string(name);
}

RunOutput run_captured(const RunFunction& run, std::vector<std::string> args) {
  telemetry::StringSink out;
  telemetry::StringSink err;
  RunOutput result;
  result.status = run(args, telemetry::Console{out, err});
  result.out = out.text();
  result.err = err.text();
  return result;
}

std::string read_file(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

bool file_exists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::exists(path, ec);
}

}  // namespace testing_support
