// SPDX-License-Identifier: MIT
#include "telemetry/output_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "ibt/buffered_reader.h"
#include "ibt/error_text.h"
#include "support/test_support.h"

namespace {

using testing_support::os_error_text;
using testing_support::read_file;
using testing_support::TempDir;
using testing_support::utf8_path;
using testing_support::write_file;

// The older content is longer than the first write, so any leftover bytes would show in the final
// comparison.
TEST(OutputFile, CreatesOrEmptiesTheFileAndKeepsEveryWrite) {
  TempDir dir;
  const std::string path = dir.file("session.json");
  ASSERT_TRUE(write_file(path, "an older document, longer than the new one"));
  // More than any buffer of the system takes at once, so the sink writes it in parts.
  std::string long_text(3 << 20, '\0');
  for (std::size_t i = 0; i < long_text.size(); ++i) {
    // Cycling through the alphabet makes a dropped, repeated or reordered part change the text.
    long_text[i] = static_cast<char>('a' + i % 26);
  }

  auto file = ibt::create_output_file(path);
  ASSERT_TRUE(file) << ibt::describe(file.error());
  // The file is emptied by create_output_file itself, before any write.
  EXPECT_EQ(read_file(path), "") << "an existing file is emptied when it is created";
  EXPECT_TRUE((*file)->write("{\n  \"laps\": []"));
  // An empty write still counts as success.
  EXPECT_TRUE((*file)->write(""));
  EXPECT_TRUE((*file)->write(long_text));
  EXPECT_TRUE((*file)->write("}"));
  EXPECT_TRUE((*file)->close());
  // Compared with == inside EXPECT_TRUE, so a failure does not print the 3 MiB strings.
  EXPECT_TRUE(read_file(path) == "{\n  \"laps\": []" + long_text + "}");
}

// A file that is not closed by its owner (a run that ends early) is closed when it goes away,
// with its text kept; afterwards nothing holds it open.
TEST(OutputFile, ClosedWhenDroppedWithoutClose) {
  TempDir dir;
  const std::string path = dir.file("out.json");
  {
    auto file = ibt::create_output_file(path);
    ASSERT_TRUE(file);
    ASSERT_TRUE((*file)->write("{}"));
  }
  EXPECT_EQ(read_file(path), "{}");
  std::error_code ec;
  // remove succeeding shows the file is no longer open.
  EXPECT_TRUE(std::filesystem::remove(utf8_path(path), ec)) << ec.message();
}

TEST(OutputFile, PathsThatCannotBeCreated) {
  TempDir dir;
  // A directory named folder.json, so creating a file at that path fails.
  std::filesystem::create_directory(utf8_path(dir.file("folder.json")));
  struct Case {
    std::string path;
    std::string description;
  };
  // os_error_text chooses the expected description for the platform: the POSIX form shown, or the
  // given Windows error.
  const Case cases[] = {
      {dir.file("missing/out.json"),
       os_error_text("Os { code: 2, kind: NotFound, message: \"No such file or directory\" }",
                     testing_support::kWindowsPathNotFound)},
      {dir.file("folder.json"),
       os_error_text("Os { code: 21, kind: IsADirectory, message: \"Is a directory\" }",
                     testing_support::kWindowsAccessDenied)},
  };
  for (const Case& c : cases) {
    auto file = ibt::create_output_file(c.path);
    ASSERT_FALSE(file) << c.path;
    EXPECT_EQ(ibt::describe(file.error()), c.description) << c.path;
  }
  // A failed create does not make the missing parent directory.
  EXPECT_FALSE(testing_support::file_exists(dir.file("missing")));
}

/// A recording and the names it can be reached by, for the output-is-the-input check.
class NamesInputFile : public ::testing::Test {
 protected:
  // Writes the recording and keeps it open as a file input for every case of the fixture.
  void SetUp() override {
    ASSERT_TRUE(write_file(recording_, "recording bytes"));
    auto input = ibt::open_file_input(recording_);
    ASSERT_TRUE(input) << ibt::describe(input.error());
    input_ = std::move(*input);
  }
  bool names_input(const std::string& path) const { return ibt::names_input_file(*input_, path); }

  TempDir dir_;
  // dir_ is declared first, so it exists when this initializer calls dir_.file.
  const std::string recording_ = dir_.file("rec.ibt");
  std::unique_ptr<ibt::ByteInput> input_;
};

TEST_F(NamesInputFile, TheSameFileByAnyNameButNoOtherFile) {
  // A hard link with a different extension still names the same file.
  std::filesystem::create_hard_link(utf8_path(recording_), utf8_path(dir_.file("hard.json")));
  // The same bytes in a different file: names_input_file compares files, not contents.
  ASSERT_TRUE(write_file(dir_.file("copy.ibt"), "recording bytes"));
  std::filesystem::create_directory(utf8_path(dir_.file("sub")));
  struct Case {
    const char* what;
    std::string path;
    bool same;
  };
  const Case cases[] = {
      {"its own path", recording_, true},
      {"another spelling of the path", dir_.file("sub/../rec.ibt"), true},
      {"a hard link", dir_.file("hard.json"), true},
      {"a copy with the same bytes", dir_.file("copy.ibt"), false},
      {"the folder it is in", dir_.path(), false},
      {"a file that does not exist", dir_.file("new.json"), false},
      {"an empty path", "", false},
  };
  for (const Case& c : cases) EXPECT_EQ(names_input(c.path), c.same) << c.what;
  // The check examines the path only: it creates nothing.
  EXPECT_FALSE(testing_support::file_exists(dir_.file("new.json")));
}

// The Windows build's standard library makes no symbolic links: there this is skipped.
TEST_F(NamesInputFile, ThroughASymbolicLink) {
  std::error_code ec;
  std::filesystem::create_symlink(utf8_path(recording_), utf8_path(dir_.file("link.json")), ec);
  if (ec) GTEST_SKIP() << "no symbolic link can be made here: " << ec.message();
  EXPECT_TRUE(names_input(dir_.file("link.json")));
  // A link that leads nowhere names no file.
  std::filesystem::create_symlink(utf8_path(dir_.file("gone.ibt")),
                                  utf8_path(dir_.file("dangling.json")), ec);
  ASSERT_FALSE(ec) << ec.message();
  EXPECT_FALSE(names_input(dir_.file("dangling.json")));
}

// A memory input is backed by no file, so no path names it, not even that of a file with the same
// bytes.
TEST(NamesInputFileInMemory, AnInputThatIsNotAFileNamesNoFile) {
  TempDir dir;
  const std::string path = dir.file("rec.ibt");
  const std::string bytes = "recording bytes";
  ASSERT_TRUE(write_file(path, bytes));
  const auto input = testing_support::memory_input(bytes);
  EXPECT_FALSE(ibt::names_input_file(*input, path));
  EXPECT_FALSE(ibt::names_input_file(*input, ""));
}

}  // namespace
