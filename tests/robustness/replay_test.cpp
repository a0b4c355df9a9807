// SPDX-License-Identifier: MIT
// Replays the fuzz seeds (fuzz/corpus/<target>/) and every saved finding
// (tests/robustness/regressions/<target>/) through the same harnesses the libFuzzer targets run,
// in the ordinary build: each input must keep every promise its harness checks, within a few
// seconds.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../../fuzz/targets.h"
#include "tool_run.h"

namespace {

namespace fs = std::filesystem;

const fs::path kSourceRoot = fs::path(__FILE__).parent_path().parent_path().parent_path();

std::vector<fs::path> inputs_of(const std::string& target) {
  std::vector<fs::path> files;
  for (const fs::path& dir : {kSourceRoot / "fuzz" / "corpus" / target,
                              kSourceRoot / "tests" / "robustness" / "regressions" / target}) {
    if (!fs::is_directory(dir)) continue;
    for (const auto& entry : fs::directory_iterator(dir)) {
      if (entry.is_regular_file()) files.push_back(entry.path());
    }
  }
  return files;
}

class Replay : public ::testing::TestWithParam<ibtfuzz::Target> {};

TEST_P(Replay, SavedInputsKeepEveryPromise) {
  const ibtfuzz::Target& target = GetParam();
  const std::vector<fs::path> files = inputs_of(target.name);
  ASSERT_FALSE(files.empty()) << "no seeds for " << target.name << " under " << kSourceRoot;
  for (const fs::path& file : files) {
    std::ifstream f(file, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(f)),
                                          std::istreambuf_iterator<char>());
    const auto started = std::chrono::steady_clock::now();
    const std::string problem = target.check(ibtfuzz::Bytes(bytes.data(), bytes.size()));
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    EXPECT_EQ(problem, "") << file;
    // Seeds and findings are a few kilobytes: work bounded by the input takes milliseconds.
    EXPECT_LE(seconds, robustness::kSanitized ? 20.0 : 2.0) << file;
  }
}

INSTANTIATE_TEST_SUITE_P(Targets, Replay, ::testing::ValuesIn(ibtfuzz::kTargets),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
