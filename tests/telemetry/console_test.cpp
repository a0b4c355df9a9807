// SPDX-License-Identifier: MIT
#include "telemetry/console.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>
#include <thread>

namespace {

// The count is atomic because the handler runs on the writer thread while the main thread reads
// it.
std::atomic<int> signals_caught{0};
void count_signal(int) {
  signals_caught.fetch_add(1);
}

TEST(FileSink, WritesInterruptedByASignalAreResumedWhereTheyStopped) {
  // A signal handler installed without SA_RESTART makes a write blocked on a full pipe return
  // early: with the bytes taken so far (a short write), or with EINTR when it took none.
  struct sigaction action = {};
  action.sa_handler = count_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;
  struct sigaction previous = {};
  ASSERT_EQ(::sigaction(SIGUSR1, &action, &previous), 0);

  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ::fcntl(fds[1], F_SETPIPE_SZ, 4096);
  // One MiB against a pipe shrunk to 4096 bytes makes the writer block many times, and the letters
  // that vary with position make a lost, repeated or reordered piece show up.
  std::string text(1 << 20, '\0');
  for (std::size_t i = 0; i < text.size(); ++i)
    text[i] = static_cast<char>('a' + i % 23 + i / 4093 % 3);

  ibt::Result<void> written;
  std::thread writer([&] {
    ibt::FileSink sink(fds[1]);
    // write may only return once the whole text is taken, resuming after each short write or
    // EINTR.
    written = sink.write(text);
    ::close(fds[1]);
  });
  std::string received;
  char chunk[1500];
  // Each pass signals the writer before reading, so its blocked writes keep being interrupted; a
  // read cut short by EINTR is retried, and 0 means the writer closed its end.
  for (;;) {
    ::pthread_kill(writer.native_handle(), SIGUSR1);
    const ssize_t n = ::read(fds[0], chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    ASSERT_GE(n, 0);
    if (n == 0) break;
    received.append(chunk, static_cast<std::size_t>(n));
  }
  writer.join();
  ::close(fds[0]);
  ::sigaction(SIGUSR1, &previous, nullptr);

  EXPECT_TRUE(written);
  // More than 100 caught signals shows that interruptions really happened while the text was being
  // written.
  EXPECT_GT(signals_caught.load(), 100);
  EXPECT_TRUE(received == text) << received.size() << " bytes received of " << text.size();
}

TEST(FileSink, FailedWritesReportTheSystemError) {
  // SIGPIPE is ignored so that writing to a pipe without a reader returns EPIPE instead of ending
  // the process.
  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  struct sigaction previous = {};
  ASSERT_EQ(::sigaction(SIGPIPE, &ignore, &previous), 0);
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ::close(fds[0]);
  // /dev/full fails every write with ENOSPC, and /dev/null opened read-only refuses writes with
  // EBADF.
  const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
  const int read_only = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(full, 0);
  ASSERT_GE(read_only, 0);

  struct Case {
    const char* desc;
    int fd;
    int code;
  };
  const Case cases[] = {
      {"a full device", full, ENOSPC},
      {"a descriptor open for reading", read_only, EBADF},
      {"a pipe without a reader", fds[1], EPIPE},
  };
  for (const Case& c : cases) {
    ibt::FileSink sink(c.fd);
    const auto r = sink.write("text");
    ASSERT_FALSE(r) << c.desc;
    EXPECT_EQ(r.error().kind, ibt::Error::Kind::Os) << c.desc;
    EXPECT_EQ(r.error().code, c.code) << c.desc;
    EXPECT_TRUE(sink.write("")) << c.desc;  // nothing to write: no call, no error
  }
  for (int fd : {full, read_only, fds[1]}) ::close(fd);
  ::sigaction(SIGPIPE, &previous, nullptr);
}

}  // namespace
