// The POSIX side of the platform layer: error numbers, their kinds and texts.

#include <gtest/gtest.h>

#include <cerrno>

#include "telemetry/error.h"
#include "telemetry/error_text.h"
#include "telemetry/platform.h"

namespace {

using namespace telemetry;

TEST(PosixPlatform, ErrorKindsAndTexts) {
  EXPECT_EQ(telemetry::describe(streamed_write_error(os_error(28))),
            "Error(\"No space left on device (os error 28)\", line: 0, column: 0)");
  EXPECT_EQ(telemetry::describe(os_error(9999)),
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

}  // namespace
