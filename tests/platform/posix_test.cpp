// SPDX-License-Identifier: MIT
// The POSIX side of the platform layer: error numbers, their kinds and texts, and the output
// file closed through it.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "ibt/error.h"
#include "ibt/error_text.h"
#include "support/test_support.h"
#include "telemetry/output_file.h"
#include "telemetry/platform.h"

namespace {

using namespace ibt;

TEST(PosixPlatform, ErrorKindsAndTexts) {
  EXPECT_EQ(ibt::describe(streamed_write_error(os_error(28))),
            "Error(\"No space left on device (os error 28)\", line: 0, column: 0)");
  EXPECT_EQ(ibt::describe(os_error(9999)),
            "Os { code: 9999, kind: Uncategorized, message: \"Unknown error 9999\" }");
  const std::pair<int, const char*> kinds[] = {
      {ENOENT, "NotFound"},       {EACCES, "PermissionDenied"},      {EPERM, "PermissionDenied"},
      {EINVAL, "InvalidInput"},   {EEXIST, "AlreadyExists"},         {EISDIR, "IsADirectory"},
      {ENOTDIR, "NotADirectory"}, {EROFS, "ReadOnlyFilesystem"},     {ENOSPC, "StorageFull"},
      {EFBIG, "FileTooLarge"},    {ENAMETOOLONG, "InvalidFilename"}, {ENOSYS, "Unsupported"},
      {EPIPE, "Uncategorized"},
  };
  for (const auto& [code, kind] : kinds) EXPECT_STREQ(os_error_kind(os_error(code)), kind) << code;
}

/// The descriptor this process has open for path, or -1.
int descriptor_of(const std::string& path) {
  int fd = -1;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    if (std::filesystem::read_symlink(entry.path(), ec) == std::filesystem::path(path)) {
      fd = std::stoi(entry.path().filename().string());
    }
  }
  return fd;
}

// The native output file reports what closing its descriptor reports: here the descriptor was
// closed behind its back, so the close fails with EBADF.
TEST(PosixPlatform, ClosingTheOutputFileReportsTheSystemsError) {
  testing_support::TempDir dir;
  const std::string path = dir.file("out.json");
  auto file = ibt::create_output_file(path);
  ASSERT_TRUE(file);
  ASSERT_TRUE((*file)->write("{}"));
  const int fd = descriptor_of(path);
  ASSERT_GE(fd, 0) << "the output file's descriptor is not listed";
  ASSERT_EQ(::close(fd), 0);
  const auto closed = (*file)->close();
  ASSERT_FALSE(closed);
  EXPECT_EQ(closed.error().kind, Error::Kind::Os);
  EXPECT_EQ(closed.error().code, EBADF);
  EXPECT_EQ(closed.error().category, ErrorCategory::PosixErrno);
}

// An output file that goes away unclosed (a run ended by an error) leaves no descriptor behind;
// one that was closed is not closed again.
TEST(PosixPlatform, TheOutputFileReleasesItsDescriptorOnce) {
  testing_support::TempDir dir;
  const std::string dropped = dir.file("dropped.json");
  {
    auto file = ibt::create_output_file(dropped);
    ASSERT_TRUE(file);
    ASSERT_GE(descriptor_of(dropped), 0);
  }
  EXPECT_EQ(descriptor_of(dropped), -1);

  const std::string closed = dir.file("closed.json");
  auto file = ibt::create_output_file(closed);
  ASSERT_TRUE(file);
  const int fd = descriptor_of(closed);
  ASSERT_GE(fd, 0);
  ASSERT_TRUE((*file)->close());
  EXPECT_EQ(descriptor_of(closed), -1);
  // Another file takes the freed number; it must stay open when the closed output file goes
  // away.
  const int other = ::open(dir.path().c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(other, 0);
  if (other != fd) {  // usually the lowest free number is the freed one
    ASSERT_EQ(::dup2(other, fd), fd);
    ::close(other);
  }
  file->reset();
  EXPECT_NE(::fcntl(fd, F_GETFD), -1) << "the descriptor was closed a second time";
  ::close(fd);
}

}  // namespace
