/*
 * Writes text to a file descriptor and opens files, retrying any call a signal interrupts (EINTR).
 * write loops because a single call may accept only part of the text; open_without_waiting opens
 * with O_NONBLOCK so the open itself cannot block, then clears that flag.
 */
#include "telemetry/text_sink.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace telemetry {

Result<void> FdSink::write(std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd_, text.data(), text.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return Failure(os_error(errno));
    }
    if (n == 0) return Failure(write_zero());
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

Result<int> open_without_waiting(const std::string& path, int flags, unsigned mode) {
  int fd;
  do {
    fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK, mode);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return Failure(os_error(errno));
  const int current = ::fcntl(fd, F_GETFL);
  if (current >= 0) ::fcntl(fd, F_SETFL, current & ~O_NONBLOCK);
  return fd;
}

void guard_standard_descriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    // open takes the lowest free number, so /dev/null usually lands on fd itself.
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int opened = ::open("/dev/null", O_RDONLY);
    if (opened >= 0 && opened != fd) {
      ::dup2(opened, fd);
      ::close(opened);
    }
  }
}

}  // namespace telemetry
