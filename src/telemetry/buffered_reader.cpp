#include "telemetry/buffered_reader.h"

#include <algorithm>
#include <cstring>

namespace telemetry {

Result<BufferedReader> BufferedReader::open(const std::string& path) {
  auto file = platform::open_for_reading(path);
  if (!file) return Failure(std::move(file).error());
  return BufferedReader(*file);
}

BufferedReader::BufferedReader(BufferedReader&& other) noexcept
    : file_(std::exchange(other.file_, platform::kNoFile)),
      buffer_(std::move(other.buffer_)),
      begin_(other.begin_),
      end_(other.end_) {}

BufferedReader& BufferedReader::operator=(BufferedReader&& other) noexcept {
  if (this != &other) {
    if (file_ != platform::kNoFile) (void)platform::close(file_);
    file_ = std::exchange(other.file_, platform::kNoFile);
    buffer_ = std::move(other.buffer_);
    begin_ = other.begin_;
    end_ = other.end_;
  }
  return *this;
}

BufferedReader::~BufferedReader() {
  if (file_ != platform::kNoFile) (void)platform::close(file_);
}

Result<void> BufferedReader::seek(std::int64_t position) {
  begin_ = end_ = 0;
  return platform::seek(file_, position);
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
      auto got = platform::read_some(file_, dst, left);
      if (!got) return Failure(std::move(got).error());
      if (*got == 0) return Failure(unexpected_eof());
      dst += *got;
      left -= *got;
    } else {
      auto got = platform::read_some(file_, buffer_->data(), kBufferSize);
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
