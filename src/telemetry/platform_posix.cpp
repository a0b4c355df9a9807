// SPDX-License-Identifier: MIT
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "telemetry/platform.h"

namespace ibt::platform {
namespace {

int fd_of(NativeFile file) {
  return static_cast<int>(file);
}

/// Opens without waiting on a FIFO (no writer for a read, no reader for a write: an empty read or
/// ENXIO instead of a hang); later reads and writes block as usual. Interrupted opens are repeated.
Result<NativeFile> open_without_waiting(const std::string& path, int flags, unsigned mode = 0) {
  int fd;
  do {
    fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK, mode);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return Failure(os_error(errno));
  const int current = ::fcntl(fd, F_GETFL);
  if (current >= 0) ::fcntl(fd, F_SETFL, current & ~O_NONBLOCK);
  return NativeFile{fd};
}

/// Puts a read-only /dev/null on each of the descriptors 0, 1 and 2 that is closed, so that files
/// opened later never take their numbers: a recording or an output file must not receive the
/// text meant for a closed standard stream. Writes to such a stream still fail (EBADF), as they
/// would on the closed descriptor.
void guard_standard_descriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int opened = ::open("/dev/null", O_RDONLY);
    if (opened >= 0 && opened != fd) {
      ::dup2(opened, fd);
      ::close(opened);
    }
  }
}

}  // namespace

Result<NativeFile> open_for_reading(const std::string& path) {
  return open_without_waiting(path, O_RDONLY);
}

Result<NativeFile> create_for_writing(const std::string& path) {
  return open_without_waiting(path, O_WRONLY | O_CREAT | O_TRUNC, 0666);
}

Result<std::size_t> read_some(NativeFile file, unsigned char* dst, std::size_t n) {
  for (;;) {
    const ssize_t got = ::read(fd_of(file), dst, n);
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR) return Failure(os_error(errno));
  }
}

Result<std::size_t> write_some(NativeFile file, const char* data, std::size_t n) {
  for (;;) {
    const ssize_t put = ::write(fd_of(file), data, n);
    if (put >= 0) return static_cast<std::size_t>(put);
    if (errno != EINTR) return Failure(os_error(errno));
  }
}

Result<void> seek(NativeFile file, std::int64_t position) {
  if (::lseek(fd_of(file), static_cast<off_t>(position), SEEK_SET) < 0) {
    return Failure(os_error(errno));
  }
  return {};
}

Result<void> close(NativeFile file) {
  // After an interrupted close the descriptor is gone on Linux: not retried, not an error.
  if (::close(fd_of(file)) != 0 && errno != EINTR) return Failure(os_error(errno));
  return {};
}

bool is_same_file(NativeFile file, const std::string& path) {
  struct stat open_stat;
  struct stat path_stat;
  if (::fstat(fd_of(file), &open_stat) != 0) return false;
  if (::stat(path.c_str(), &path_stat) != 0) return false;
  return open_stat.st_dev == path_stat.st_dev && open_stat.st_ino == path_stat.st_ino;
}

NativeFile standard_output() {
  return NativeFile{STDOUT_FILENO};
}
NativeFile standard_error() {
  return NativeFile{STDERR_FILENO};
}

const int kNegativeSeekError = EINVAL;

const char* error_kind(int code) {
  switch (code) {
    case ENOENT:
      return "NotFound";
    case EACCES:
    case EPERM:
      return "PermissionDenied";
    case EINVAL:
      return "InvalidInput";
    case EEXIST:
      return "AlreadyExists";
    case EISDIR:
      return "IsADirectory";
    case ENOTDIR:
      return "NotADirectory";
    case EROFS:
      return "ReadOnlyFilesystem";
    case ENOSPC:
      return "StorageFull";
    case EFBIG:
      return "FileTooLarge";
    case ENAMETOOLONG:
      return "InvalidFilename";
    case ENOSYS:
      return "Unsupported";
    default:
      return "Uncategorized";
  }
}

std::string error_message(int code) {
  return std::strerror(code);
}

std::vector<std::string> start_process(int argc, char** argv) {
  // A closed pipe then fails the write with an error value instead of ending the process.
  std::signal(SIGPIPE, SIG_IGN);
  guard_standard_descriptors();
  return std::vector<std::string>(argv, argv + argc);
}

}  // namespace ibt::platform
