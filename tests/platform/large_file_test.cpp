// SPDX-License-Identifier: MIT
// Positions past 4 GiB: a sparse file with a few bytes written beyond 5 GiB, read back through the
// reader's file input.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>

#include "ibt/buffered_reader.h"
#include "support/test_support.h"

namespace {

TEST(LargeFile, PositionsBeyondFourGibibytes) {
  testing_support::TempDir dir;
  const std::string path = dir.file("large.ibt");
  constexpr std::int64_t kAt = (std::int64_t{5} << 30) + 3;
  {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.seekp(kAt);
    f.write("lap!", 4);
    ASSERT_TRUE(f.good()) << "the file system cannot hold a sparse file of 5 GiB";
  }
  ASSERT_EQ(std::filesystem::file_size(path), static_cast<std::uintmax_t>(kAt + 4));
  auto reader = ibt::BufferedReader::open(path);
  ASSERT_TRUE(reader);
  ASSERT_TRUE(reader->seek(kAt));
  std::array<unsigned char, 4> got{};
  ASSERT_TRUE(reader->read_exact(got));
  EXPECT_EQ(std::string(got.begin(), got.end()), "lap!");
  // Reading on meets the end of the file.
  EXPECT_FALSE(reader->read_exact(got));
  // Back below 4 GiB: zeros of the hole.
  ASSERT_TRUE(reader->seek(kAt - (std::int64_t{4} << 30)));
  ASSERT_TRUE(reader->read_exact(got));
  EXPECT_EQ(got, (std::array<unsigned char, 4>{}));
}

}  // namespace
