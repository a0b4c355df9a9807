// SPDX-License-Identifier: MIT
#include "telemetry/windows_path.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using ibt::windows_long_path;

/// A folder name of n characters, to make paths longer than MAX_PATH.
std::string folder(char c, std::size_t n) {
  // n copies of c. Three of these 100-character folders make a path longer than MAX_PATH.
  return std::string(n, c);
}

const std::string kA = folder('a', 100);
const std::string kB = folder('b', 100);
const std::string kC = folder('c', 100);

// The current directory is passed into windows_long_path rather than read from the process, so
// relative paths resolve the same way on any host.
struct Case {
  const char* what;
  std::string path;
  std::string current_directory;
  std::string expected;
};

TEST(WindowsLongPath, ShortPathsAndPrefixedPathsStayAsTheyAre) {
  const Case cases[] = {
      {"drive path", "C:\\Users\\me\\lap.ibt", "C:\\Users", "C:\\Users\\me\\lap.ibt"},
      {"relative path, forward slashes", "laps/../lap.ibt", "C:\\Users", "laps/../lap.ibt"},
      {"device name", "NUL", "C:\\Users", "NUL"},
      {"share", "\\\\server\\share\\lap.ibt", "C:\\", "\\\\server\\share\\lap.ibt"},
      {"empty", "", "C:\\", ""},
      {"prefixed long path", "\\\\?\\C:\\" + kA + "\\" + kB + "\\" + kC + "\\..\\x", "C:\\",
       "\\\\?\\C:\\" + kA + "\\" + kB + "\\" + kC + "\\..\\x"},
      {"prefixed share", "\\\\?\\UNC\\server\\share\\" + kA + kB + kC, "C:\\",
       "\\\\?\\UNC\\server\\share\\" + kA + kB + kC},
      {"device namespace", "\\\\.\\" + kA + kB + kC, "C:\\", "\\\\.\\" + kA + kB + kC},
      {"object manager namespace", "\\??\\C:\\" + kA + kB + kC, "C:\\",
       "\\??\\C:\\" + kA + kB + kC},
      {"share without a share name", "\\\\" + kA + kB + kC, "C:\\", "\\\\" + kA + kB + kC},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(windows_long_path(c.path, c.current_directory), c.expected) << c.what;
  }
}

TEST(WindowsLongPath, LongPathsAreAbsoluteNormalisedAndPrefixed) {
  const std::string long_dir = "D:\\" + kA + "\\" + kB;
  // A rooted path takes the drive or share of current_directory, a drive-relative path on another
  // drive resolves from that drive's root, and a prefixed current directory is used without its
  // prefix.
  const Case cases[] = {
      {"drive path", "C:\\" + kA + "\\" + kB + "\\" + kC + "\\lap.ibt", "D:\\",
       "\\\\?\\C:\\" + kA + "\\" + kB + "\\" + kC + "\\lap.ibt"},
      {"lower-case drive, forward slashes, doubled separators",
       "c:/" + kA + "//" + kB + "/" + kC + "/lap.ibt", "D:\\",
       "\\\\?\\C:\\" + kA + "\\" + kB + "\\" + kC + "\\lap.ibt"},
      {". and .. components", "C:\\" + kA + "\\.\\x\\..\\" + kB + "\\" + kC + "\\y\\..\\lap.ibt",
       "D:\\", "\\\\?\\C:\\" + kA + "\\" + kB + "\\" + kC + "\\lap.ibt"},
      {".. never climbs above the drive", "C:\\..\\..\\" + kA + "\\" + kB + "\\" + kC, "D:\\",
       "\\\\?\\C:\\" + kA + "\\" + kB + "\\" + kC},
      {"trailing dots and spaces of the last component",
       "C:\\" + kA + "\\" + kB + "\\" + kC + "\\lap.ibt. .", "D:\\",
       "\\\\?\\C:\\" + kA + "\\" + kB + "\\" + kC + "\\lap.ibt"},
      {"relative path", kC + "\\lap.ibt", long_dir,
       "\\\\?\\D:\\" + kA + "\\" + kB + "\\" + kC + "\\lap.ibt"},
      {"relative path with ..", "..\\" + kC + "\\.\\lap.ibt", long_dir + "\\x",
       "\\\\?\\D:\\" + kA + "\\" + kB + "\\" + kC + "\\lap.ibt"},
      {"relative path, current directory with a trailing separator", kC, long_dir + "\\",
       "\\\\?\\D:\\" + kA + "\\" + kB + "\\" + kC},
      {"rooted path on the current directory's drive", "\\" + kA + "\\" + kB + "\\" + kC, "E:\\x",
       "\\\\?\\E:\\" + kA + "\\" + kB + "\\" + kC},
      {"drive-relative path on the current directory's drive", "d:" + kC, long_dir,
       "\\\\?\\D:\\" + kA + "\\" + kB + "\\" + kC},
      {"drive-relative path on another drive", "E:" + kA + "\\" + kB + "\\" + kC, long_dir,
       "\\\\?\\E:\\" + kA + "\\" + kB + "\\" + kC},
      {"current directory given in its prefixed form", kC, "\\\\?\\" + long_dir,
       "\\\\?\\D:\\" + kA + "\\" + kB + "\\" + kC},
      {"share", "\\\\server\\share\\" + kA + "\\..\\" + kB + "\\" + kC + "\\" + kA, "C:\\",
       "\\\\?\\UNC\\server\\share\\" + kB + "\\" + kC + "\\" + kA},
      {"share with forward slashes; .. stays within the share",
       "//server/share/../../" + kA + "/" + kB + "/" + kC, "C:\\",
       "\\\\?\\UNC\\server\\share\\" + kA + "\\" + kB + "\\" + kC},
      {"relative path on a share", kC + "\\lap.ibt", "\\\\server\\share\\" + kA + "\\" + kB,
       "\\\\?\\UNC\\server\\share\\" + kA + "\\" + kB + "\\" + kC + "\\lap.ibt"},
      {"rooted path on a share", "\\" + kA + "\\" + kB + "\\" + kC, "\\\\?\\UNC\\server\\share\\x",
       "\\\\?\\UNC\\server\\share\\" + kA + "\\" + kB + "\\" + kC},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(windows_long_path(c.path, c.current_directory), c.expected) << c.what;
  }
}

TEST(WindowsLongPath, TheLimitIsMaxPathInUtf16CodeUnits) {
  // C:\ and a name: 259 code units fit beside the terminating NUL, 260 do not.
  const std::string fits = "C:\\" + folder('x', 256);
  EXPECT_EQ(windows_long_path(fits, "C:\\"), fits);
  EXPECT_EQ(windows_long_path(fits + "x", "C:\\"), "\\\\?\\" + fits + "x");
  // "ü" is two bytes in UTF-8 but one code unit; "😀" four bytes but two code units.
  std::string umlauts = "C:\\";
  for (int i = 0; i < 256; ++i) umlauts += "\xC3\xBC";
  // 256 umlauts make 515 bytes but only 259 code units with C:\, so the path still fits.
  EXPECT_EQ(windows_long_path(umlauts, "C:\\"), umlauts);
  std::string emoji = "C:\\";
  for (int i = 0; i < 128; ++i) emoji += "\xF0\x9F\x98\x80";
  // 128 emoji are 512 bytes and 256 code units, so 259 with C:\; the extra x makes 260.
  EXPECT_EQ(windows_long_path(emoji, "C:\\"), emoji);
  EXPECT_EQ(windows_long_path(emoji + "x", "C:\\"), "\\\\?\\" + emoji + "x");
  // A short relative name is long once resolved against a long current directory.
  const std::string dir = "C:\\" + folder('d', 250);
  // dir is 253 units, and adding \lap.ibt makes 261 once resolved, so the prefix is applied.
  EXPECT_EQ(windows_long_path("lap.ibt", dir), "\\\\?\\" + dir + "\\lap.ibt");
}

}  // namespace
