// SPDX-License-Identifier: MIT
#pragma once
// Runs a built tool (${IBT_BIN_DIR}/<name>) as a child process, as a user would: its streams
// captured in files (or given as they are), an optional limit on its address space, a deadline
// after which it is killed, and its peak resident memory from wait4.

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/test_support.h"
#include "tool_run.h"

namespace robustness {

namespace detail {

/// Peak resident memory through fork() is misleading: the child's high-water mark starts from
/// the parent's (the test's own, which holds the recordings), and exec keeps it. So the child
/// first executes this test program again, which is still small when this runs at start-up; it
/// forks and executes the tool, waits for it and writes "status signal peak_rss_kb" into the file
/// named by IBT_MEASURE_OUT, then exits as the tool did.
inline bool run_measuring_shim() {
  const char* out_path = std::getenv("IBT_MEASURE_OUT");
  if (out_path == nullptr) return false;
  std::string cmdline;
  {
    const int fd = ::open("/proc/self/cmdline", O_RDONLY);
    char buf[4096];
    ssize_t n;
    while (fd >= 0 && (n = ::read(fd, buf, sizeof buf)) > 0)
      cmdline.append(buf, static_cast<std::size_t>(n));
    if (fd >= 0) ::close(fd);
  }
  std::vector<std::string> args;
  for (std::size_t at = 0; at < cmdline.size();) {
    const std::size_t end = cmdline.find('\0', at);
    args.push_back(cmdline.substr(at, end - at));
    at = end == std::string::npos ? cmdline.size() : end + 1;
  }
  const std::string result_path = out_path;
  ::unsetenv("IBT_MEASURE_OUT");
  if (args.size() < 2) ::_exit(126);
  std::vector<char*> argv;
  for (std::size_t i = 1; i < args.size(); ++i) argv.push_back(args[i].data());
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  int wstatus = 0;
  rusage usage{};
  if (pid < 0 || ::wait4(pid, &wstatus, 0, &usage) != pid) ::_exit(126);
  const int status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
  const int signal = WIFSIGNALED(wstatus) ? WTERMSIG(wstatus) : 0;
  const std::string text = std::to_string(status) + " " + std::to_string(signal) + " " +
                           std::to_string(usage.ru_maxrss) + "\n";
  const int fd = ::open(result_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (fd >= 0) {
    (void)!::write(fd, text.data(), text.size());
    ::close(fd);
  }
  ::_exit(status >= 0 ? status : 128 + signal);
}

inline const bool measuring_shim_ran = run_measuring_shim();

}  // namespace detail

/// The path of a built tool, or empty when IBT_BIN_DIR is not set (the test is then skipped).
inline std::string tool_path(const std::string& name) {
  const char* dir = std::getenv("IBT_BIN_DIR");
  return dir == nullptr ? std::string() : std::string(dir) + "/" + name;
}

/// Whether user can execute every one of programs (and so this test program, which runs them):
/// the folders above a build are not always open to everyone.
inline bool user_can_execute(uid_t user, const std::vector<std::string>& programs) {
  char self[4096];
  const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return false;
  self[n] = '\0';
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::setgroups(0, nullptr) != 0 || ::setgid(user) != 0 || ::setuid(user) != 0) ::_exit(1);
    if (::access(self, X_OK) != 0) ::_exit(1);
    for (const std::string& p : programs) {
      if (::access(p.c_str(), X_OK) != 0) ::_exit(1);
    }
    ::_exit(0);
  }
  int wstatus = 0;
  return pid > 0 && ::waitpid(pid, &wstatus, 0) == pid && WIFEXITED(wstatus) &&
         WEXITSTATUS(wstatus) == 0;
}

struct ChildOptions {
  /// Standard output: captured into a file unless one of the other choices is made.
  bool close_stdout = false;
  int stdout_fd = -1;  // given to the child as its standard output when not -1
  /// The child's address-space limit (setrlimit RLIMIT_AS), in bytes; not applied under
  /// AddressSanitizer, whose shadow memory needs terabytes of address space.
  std::optional<std::size_t> address_space_limit;
  /// The largest single allocation under AddressSanitizer (max_allocation_size_mb), in MB.
  std::optional<std::size_t> sanitizer_allocation_limit_mb;
  /// Run as this user and group (needs root).
  std::optional<uid_t> user;
  std::chrono::seconds deadline{kSanitized ? 120 : 30};
};

using ChildResult = ToolRun;

/// Runs program with args (the program name is added first) and waits for it. Its peak resident
/// memory is measured apart from this process's (see detail::run_measuring_shim).
inline ChildResult run_child(const std::string& program, const std::vector<std::string>& args,
                             const ChildOptions& options = {}) {
  testing_support::TempDir streams;
  ::chmod(streams.path().c_str(), 0777);
  const std::string out_path = streams.file("stdout");
  const std::string err_path = streams.file("stderr");
  std::string asan_options;
  if (kSanitized && options.sanitizer_allocation_limit_mb) {
    const char* given = std::getenv("ASAN_OPTIONS");
    asan_options = (given != nullptr && *given != '\0' ? std::string(given) + ":" : std::string()) +
                   "allocator_may_return_null=0:max_allocation_size_mb=" +
                   std::to_string(*options.sanitizer_allocation_limit_mb);
  }

  const std::string measure_path = streams.file("rusage");
  char self[4096];
  const ssize_t self_length = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (self_length <= 0) return ChildResult{};
  self[self_length] = '\0';
  std::vector<std::string> argv_text{self, program};
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);

  const pid_t pid = ::fork();
  if (pid == 0) {
    // Only async-signal-safe calls from here to exec.
    const int err_fd = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (err_fd < 0 || ::dup2(err_fd, 2) < 0) ::_exit(125);
    if (options.close_stdout) {
      ::close(1);
    } else if (options.stdout_fd >= 0) {
      if (::dup2(options.stdout_fd, 1) < 0) ::_exit(125);
    } else {
      const int out_fd = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
      if (out_fd < 0 || ::dup2(out_fd, 1) < 0) ::_exit(125);
    }
    if (options.address_space_limit && !kSanitized) {
      const rlimit limit{*options.address_space_limit, *options.address_space_limit};
      if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(125);
    }
    if (!asan_options.empty()) ::setenv("ASAN_OPTIONS", asan_options.c_str(), 1);
    ::setenv("IBT_MEASURE_OUT", measure_path.c_str(), 1);
    ::setpgid(0, 0);
    if (options.user) {
      if (::setgroups(0, nullptr) != 0 || ::setgid(*options.user) != 0 ||
          ::setuid(*options.user) != 0) {
        ::_exit(125);
      }
    }
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }

  ChildResult result;
  if (pid < 0) return result;
  const auto started = std::chrono::steady_clock::now();
  const auto give_up = started + options.deadline;
  int wstatus = 0;
  rusage usage{};
  for (;;) {
    const pid_t done = ::wait4(pid, &wstatus, WNOHANG, &usage);
    if (done == pid) break;
    if (std::chrono::steady_clock::now() > give_up) {
      ::kill(-pid, SIGKILL);
      ::wait4(pid, &wstatus, 0, &usage);
      result.timed_out = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  result.seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  if (WIFEXITED(wstatus)) result.status = WEXITSTATUS(wstatus);
  if (WIFSIGNALED(wstatus)) result.signal = WTERMSIG(wstatus);
  result.peak_rss_kb = usage.ru_maxrss;
  // The tool's own figures, as its parent (the shim) saw them.
  std::istringstream measured(testing_support::read_file(measure_path));
  int status = 0;
  int signal = 0;
  long rss = 0;
  if (measured >> status >> signal >> rss) {
    result.status = status;
    result.signal = signal;
    result.peak_rss_kb = rss;
  }
  result.out = testing_support::read_file(out_path);
  result.err = testing_support::read_file(err_path);
  return result;
}

}  // namespace robustness
