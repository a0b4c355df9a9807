#include "telemetry/buffered_reader.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "telemetry/text_sink.h"

namespace telemetry {

Result<BufferedReader> BufferedReader::open(const std::string& path) {
  auto fd = open_without_waiting(path, O_RDONLY);
  if (!fd) return Failure(std::move(fd).error());
  return BufferedReader(*fd);
}

BufferedReader::BufferedReader(BufferedReader&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      buffer_(std::move(other.buffer_)),
      begin_(other.begin_),
      end_(other.end_) {}

BufferedReader& BufferedReader::operator=(BufferedReader&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    buffer_ = std::move(other.buffer_);
    begin_ = other.begin_;
    end_ = other.end_;
  }
  return *this;
}

BufferedReader::~BufferedReader() {
  if (fd_ >= 0) ::close(fd_);
}

Result<void> BufferedReader::seek(std::int64_t position) {
  begin_ = end_ = 0;
  if (::lseek(fd_, static_cast<off_t>(position), SEEK_SET) < 0) return Failure(os_error(errno));
  return {};
}

Result<std::size_t> BufferedReader::read_some(unsigned char* dst, std::size_t n) {
  for (;;) {
    const ssize_t got = ::read(fd_, dst, n);
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR) return Failure(os_error(errno));
  }
}

Result<void> BufferedReader::read_exact(std::span<unsigned char> out) {
  unsigned char* dst = out.data();
  std::size_t left = out.size();
  while (left > 0) {
    if (begin_ < end_) {
      const std::size_t n = std::min(left, end_ - begin_);
      std::memcpy(dst, buffer_->data() + begin_, n);
      begin_ += n;
      dst += n;
      left -= n;
      continue;
    }
    // Large reads bypass the buffer; small ones refill it.
    if (left >= kBufferSize) {
      auto got = read_some(dst, left);
      if (!got) return Failure(std::move(got).error());
      if (*got == 0) return Failure(unexpected_eof());
      dst += *got;
      left -= *got;
    } else {
      auto got = read_some(buffer_->data(), kBufferSize);
      if (!got) return Failure(std::move(got).error());
      if (*got == 0) return Failure(unexpected_eof());
      begin_ = 0;
      end_ = *got;
    }
  }
  return {};
}

Result<void> BufferedReader::read_exact_growing(std::vector<unsigned char>& out, std::uint64_t n) {
  constexpr std::uint64_t kStep = 1u << 20;
  out.clear();
  std::uint64_t done = 0;
  while (done < n) {
    const std::uint64_t step = std::min(n - done, std::max<std::uint64_t>(kStep, done));
    out.resize(static_cast<std::size_t>(done + step));
    IBT_TRY(read_exact(std::span(out.data() + done, static_cast<std::size_t>(step))));
    done += step;
  }
  return {};
}

}  // namespace telemetry
