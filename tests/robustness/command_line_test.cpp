// SPDX-License-Identifier: MIT
// Command lines that name things other than a readable recording and a writable output file, run
// through the built tools as child processes: each ends with status 1 and its error line, never
// hangs, and leaves the recording as it was.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "support/test_support.h"

namespace {

using robustness::ChildOptions;
using robustness::ChildResult;
using robustness::run_child;
using robustness::tool_path;
using testing_support::IbtFixture;
using testing_support::read_file;
using testing_support::TempDir;
using testing_support::VarType;
using testing_support::write_file;

// Passed to both setgid and setuid, so this one number is both the user and the group of the
// unprivileged runs.
constexpr uid_t kNobody = 65534;

// The last error line when a read meets the end of the input before its buffer is full; the FIFO
// and /dev/null cases end here.
const std::string kEof =
    "Error: Error { kind: UnexpectedEof, message: \"failed to fill whole buffer\" }";

/// A recording with `records` records of one lap each 11 s long, and the lap after it.
std::string recording(int laps, int records_per_lap) {
  IbtFixture fx;
  fx.layout().session_text = "WeekendInfo:\n TrackDisplayName: Pipe Ring\n";
  fx.add_channel("SessionTime", VarType::Double);
  fx.add_channel("Lap", VarType::Int);
  fx.add_channel("LapDistPct", VarType::Float);
  fx.add_channel("Speed", VarType::Float);
  fx.add_channel("YawRate", VarType::Float);
  for (int lap = 1; lap <= laps + 1; ++lap) {
    // Laps up to `laps` get all their records; the lap after them gets one record, which gives the
    // last counted lap its end. For recording(2, 4), laps 1 and 2 are at SessionTime 0, 2.75, 5.5,
    // 8.25 and 11, 13.75, 16.5, 19.25, then lap 3 alone at 22.
    const int count = lap <= laps ? records_per_lap : 1;
    for (int i = 0; i < count; ++i) {
      // Within each lap, LapDistPct runs i / records_per_lap, from 0 to just below 1, while time
      // steps by 11 / records_per_lap seconds.
      fx.add_record({{"SessionTime", 11.0 * (lap - 1) + 11.0 * i / records_per_lap},
                     {"Lap", lap},
                     {"LapDistPct", static_cast<double>(i) / records_per_lap},
                     {"Speed", 40.0},
                     {"YawRate", 0.5}});
    }
  }
  return fx.bytes();
}

class CommandLine : public ::testing::Test {
 protected:
  void SetUp() override {
    // tool_path gives an empty path when IBT_BIN_DIR is unset, so the test is skipped rather than
    // run on an empty program path.
    if (tool_path("sesscan").empty()) GTEST_SKIP() << "IBT_BIN_DIR is not set (run through ctest)";
    // Readable by the unprivileged user the permission cases run as.
    ::chmod(dir_.path().c_str(), 0755);
    rec_ = dir_.file("rec.ibt");
    // bytes_ keeps what was written so that expect_failure can prove the file untouched; a test
    // that rewrites rec_ must set bytes_ as well.
    bytes_ = recording(2, 4);
    write_file(rec_, bytes_);
  }

  ChildResult sesscan(std::vector<std::string> args, ChildOptions options = {}) {
    return run_child(tool_path("sesscan"), args, options);
  }
  ChildResult runpick(std::vector<std::string> args, ChildOptions options = {}) {
    return run_child(tool_path("runpick"), args, options);
  }
  /// The checks of every failed run.
  void expect_failure(const ChildResult& r, const std::string& last_line, const std::string& what) {
    // A failure must be an orderly exit: not killed at the deadline, no signal, status 1 with the
    // exact last stderr line, and nothing on standard output.
    EXPECT_FALSE(r.timed_out) << what;
    EXPECT_EQ(r.signal, 0) << what;
    EXPECT_EQ(r.status, 1) << what << "\n" << r.err;
    EXPECT_EQ(r.last_err_line(), last_line) << what;
    EXPECT_EQ(r.out, "") << what;
    EXPECT_EQ(read_file(rec_), bytes_) << what << ": the recording was changed";
  }

  TempDir dir_;
  std::string rec_;
  std::string bytes_;
};

TEST_F(CommandLine, RecordingPathsThatAreNotRecordings) {
  ::mkdir(dir_.file("folder.ibt").c_str(), 0755);
  ASSERT_EQ(::mkfifo(dir_.file("fifo.ibt").c_str(), 0644), 0);
  struct Case {
    const char* what;
    std::string path;
    std::string last_line;
  };
  // For each path, both tools must fail with the same last line; the FIFO and /dev/null open but
  // yield no bytes, so both end in kEof.
  const Case cases[] = {
      {"a folder", dir_.file("folder.ibt"),
       "Error: Os { code: 21, kind: IsADirectory, message: \"Is a directory\" }"},
      // Nobody writes into the FIFO: the open does not wait for a writer, the read meets the end.
      {"a FIFO without a writer", dir_.file("fifo.ibt"), kEof},
      {"/dev/null", "/dev/null", kEof},
      {"a missing file", dir_.file("missing.ibt"),
       "Error: Os { code: 2, kind: NotFound, message: \"No such file or directory\" }"},
      {"an empty path", "",
       "Error: Os { code: 2, kind: NotFound, message: \"No such file or directory\" }"},
  };
  for (const Case& c : cases) {
    expect_failure(sesscan({c.path}), c.last_line, std::string("sesscan: ") + c.what);
    // runpick needs a lap number after the path; lap 1 exists in the recording, so only the path
    // can make it fail.
    expect_failure(runpick({c.path, "1"}), c.last_line, std::string("runpick: ") + c.what);
  }
}

/// Root reads and writes any file: the permission cases then run the tools as an unprivileged
/// user, which needs to reach the build.
bool can_drop_privileges() {
  return robustness::user_can_execute(kNobody, {tool_path("sesscan"), tool_path("runpick")});
}

TEST_F(CommandLine, RecordingWithoutReadPermission) {
  ChildOptions options;
  // Root reads despite permission bits, so as root the tools run as kNobody; the test is skipped
  // when that user cannot execute the build.
  if (::geteuid() == 0) {
    if (!can_drop_privileges())
      GTEST_SKIP() << "running as root, and user " << kNobody << " cannot run the build";
    options.user = kNobody;
  }
  ::chmod(rec_.c_str(), 0);
  const std::string denied =
      "Error: Os { code: 13, kind: PermissionDenied, message: \"Permission denied\" }";
  // expect_failure uses only EXPECT, so the chmod back to 0644 below runs even after a failed
  // check.
  expect_failure(sesscan({rec_}, options), denied, "sesscan");
  expect_failure(runpick({rec_, "1"}, options), denied, "runpick");
  ::chmod(rec_.c_str(), 0644);
}

TEST_F(CommandLine, OutputFilesThatCannotBeWritten) {
  ::mkdir(dir_.file("read-only").c_str(), 0555);
  ::mkdir(dir_.file("folder.json").c_str(), 0755);
  ::symlink(rec_.c_str(), dir_.file("link.json").c_str());
  ::link(rec_.c_str(), dir_.file("hard-link.json").c_str());
  // The tools must recognise the input through a symbolic or hard link as well as by its own path.
  const std::string same =
      "Error: Error { kind: InvalidInput, message: \"output file is the input recording\" }";
  struct Case {
    const char* what;
    std::string output;
    std::string last_line;
    // Marks the case where only an unprivileged user meets the failure.
    bool unprivileged = false;
  };
  const Case cases[] = {
      {"a folder that does not exist", dir_.file("missing/out.json"),
       "Error: Os { code: 2, kind: NotFound, message: \"No such file or directory\" }"},
      {"a read-only folder", dir_.file("read-only/out.json"),
       "Error: Os { code: 13, kind: PermissionDenied, message: \"Permission denied\" }", true},
      {"a folder", dir_.file("folder.json"),
       "Error: Os { code: 21, kind: IsADirectory, message: \"Is a directory\" }"},
      {"a full device", "/dev/full",
       "Error: Os { code: 28, kind: StorageFull, message: \"No space left on device\" }"},
      {"the recording", rec_, same},
      {"the recording through a symbolic link", dir_.file("link.json"), same},
      {"the recording through a hard link", dir_.file("hard-link.json"), same},
  };
  const bool unprivileged_possible = ::geteuid() != 0 || can_drop_privileges();
  for (const Case& c : cases) {
    ChildOptions options;
    if (c.unprivileged && ::geteuid() == 0) {
      // Skips only this case, not the whole test, when root cannot switch to kNobody.
      if (!unprivileged_possible) continue;  // as root, a read-only folder is writable
      options.user = kNobody;
    }
    const ChildResult r = sesscan({rec_, "--output", c.output}, options);
    expect_failure(r, c.last_line, c.what);
    EXPECT_EQ(r.err.find("Output written"), std::string::npos) << c.what;
  }
  EXPECT_FALSE(testing_support::file_exists(dir_.file("read-only/out.json")));
  ::chmod(dir_.file("read-only").c_str(), 0755);
}

TEST_F(CommandLine, ClosedStandardOutput) {
  ChildOptions closed;
  closed.close_stdout = true;
  const std::string bad_fd =
      "Error: Os { code: 9, kind: Uncategorized, message: \"Bad file descriptor\" }";
  // With descriptor 1 closed, the first write to standard output fails with a bad descriptor, and
  // both tools report that as their error.
  expect_failure(sesscan({rec_}, closed), bad_fd, "sesscan >&-");
  expect_failure(runpick({rec_, "1"}, closed), bad_fd, "runpick >&-");
  // With --output, sesscan never touches standard output.
  const ChildResult r = sesscan({rec_, "--output", dir_.file("out.json")}, closed);
  // --output sends the document to the named file, so a closed standard output does not matter and
  // the run succeeds.
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(read_file(dir_.file("out.json")).starts_with("{"));
  EXPECT_EQ(read_file(rec_), bytes_);
}

/// The tool's standard output is a pipe whose reader takes the first 10 bytes and closes it, as
/// `| head -c 10` does; the document is far larger than the pipe holds.
ChildResult run_into_head(const std::string& program, const std::vector<std::string>& args,
                          std::string& head) {
  int fds[2];
  // O_CLOEXEC keeps both pipe ends out of the tool. dup2 in run_child makes the write end
  // descriptor 1 without that flag, so the thread holds the only read end, and closing it gives
  // the tool a broken pipe.
  if (::pipe2(fds, O_CLOEXEC) != 0) return {};
  std::thread reader([&head, fd = fds[0]] {
    char buf[10];
    std::size_t got = 0;
    // read may return fewer bytes than asked, so the loop gathers 10 bytes or stops at the end of
    // the pipe or an error.
    while (got < sizeof buf) {
      const ssize_t n = ::read(fd, buf + got, sizeof buf - got);
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
    }
    head.assign(buf, got);
    ::close(fd);
  });
  ChildOptions options;
  options.stdout_fd = fds[1];
  // run_child blocks until the tool exits, so the reading must happen on its own thread at the
  // same time.
  const ChildResult r = run_child(program, args, options);
  ::close(fds[1]);  // the reader ends even when nothing was written
  reader.join();
  return r;
}

TEST_F(CommandLine, StandardOutputClosedByItsReader) {
  // One lap of 6000 records makes a document far larger than the pipe; bytes_ is updated so
  // expect_failure compares against this file.
  bytes_ = recording(1, 6000);
  write_file(rec_, bytes_);
  const std::string broken =
      "Error: Os { code: 32, kind: Uncategorized, message: \"Broken pipe\" }";
  std::string head;
  expect_failure(run_into_head(tool_path("sesscan"), {rec_}, head), broken, "sesscan | head -c 10");
  // The document opens with a brace, a line feed, two spaces and the quoted key, which is exactly
  // 10 bytes.
  EXPECT_EQ(head, "{\n  \"laps\"");
  expect_failure(run_into_head(tool_path("runpick"), {rec_, "1"}, head), broken,
                 "runpick | head -c 10");
  EXPECT_EQ(head.size(), 10u);
}

TEST_F(CommandLine, UsageAndBadLapNumbers) {
  // A missing argument prints usage, not an error line, so only the status and the start of stderr
  // are checked.
  const ChildResult s = sesscan({});
  EXPECT_EQ(s.status, 1);
  EXPECT_TRUE(s.err.starts_with("Usage: ")) << s.err;
  const ChildResult r = runpick({rec_});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.err.starts_with("Usage: ")) << r.err;
  // Lap numbers are parsed as integers: a stray character and a value too large each give their
  // own parse error.
  expect_failure(runpick({rec_, "1x"}), "Error: ParseIntError { kind: InvalidDigit }", "lap 1x");
  expect_failure(runpick({rec_, "99999999999"}), "Error: ParseIntError { kind: PosOverflow }",
                 "lap 99999999999");
}

}  // namespace
