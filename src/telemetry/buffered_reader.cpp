// SPDX-License-Identifier: MIT
#include "ibt/buffered_reader.h"

#include <algorithm>
#include <cstring>

#include "telemetry/platform.h"

namespace ibt {
namespace {

// Owns the native handle and cannot be copied, so the handle is closed exactly once; the
// destructor ignores the result of closing it.
class FileInput final : public ByteInput {
 public:
  explicit FileInput(platform::NativeFile file) : file_(file) {}
  FileInput(const FileInput&) = delete;
  FileInput& operator=(const FileInput&) = delete;
  ~FileInput() override { (void)platform::close(file_); }

  Result<std::size_t> read_some(unsigned char* dst, std::size_t n) override {
    return platform::read_some(file_, dst, n);
  }

  Result<void> seek(std::int64_t position) override { return platform::seek(file_, position); }

  [[nodiscard]] bool is_file_named(const std::string& path) const override {
    return platform::is_same_file(file_, path);
  }

 private:
  platform::NativeFile file_;
};

// Does not own the bytes, so the span must outlive the input.
class MemoryInput final : public ByteInput {
 public:
  explicit MemoryInput(std::span<const unsigned char> bytes) : bytes_(bytes) {}

  Result<std::size_t> read_some(unsigned char* dst, std::size_t n) override {
    // Once the position is at or past the end, a read returns 0 bytes, and read_exact reports that
    // as unexpected end of file. Seeking past the end is accepted.
    if (position_ >= bytes_.size()) return std::size_t{0};
    const auto count =
        static_cast<std::size_t>(std::min<std::uint64_t>(n, bytes_.size() - position_));
    std::memcpy(dst, bytes_.data() + position_, count);
    position_ += count;
    return count;
  }

  Result<void> seek(std::int64_t position) override {
    if (position < 0) return Failure(os_error(platform::kNegativeSeekError));
    position_ = static_cast<std::uint64_t>(position);
    return {};
  }

 private:
  std::span<const unsigned char> bytes_;
  std::uint64_t position_ = 0;
};

}  // namespace

Result<std::unique_ptr<ByteInput>> open_file_input(const std::string& path) {
  auto file = platform::open_for_reading(path);
  if (!file) return Failure(std::move(file).error());
  return std::unique_ptr<ByteInput>(std::make_unique<FileInput>(*file));
}

std::unique_ptr<ByteInput> memory_input(std::span<const unsigned char> bytes) {
  return std::make_unique<MemoryInput>(bytes);
}

BufferedReader::BufferedReader(std::unique_ptr<ByteInput> input) : input_(std::move(input)) {}

Result<BufferedReader> BufferedReader::open(const std::string& path) {
  auto input = open_file_input(path);
  if (!input) return Failure(std::move(input).error());
  return BufferedReader(std::move(*input));
}

Result<void> BufferedReader::seek(std::int64_t position) {
  // The buffered bytes belong to the old position, so they are discarded and the next read refills
  // the buffer from the new one.
  begin_ = end_ = 0;
  return input_->seek(position);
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
    const bool direct = left >= kBufferSize;
    auto got =
        direct ? input_->read_some(dst, left) : input_->read_some(buffer_->data(), kBufferSize);
    if (!got) return Failure(std::move(got).error());
    // A read of zero bytes ends the loop with an error; without this check the loop would never
    // finish at end of file.
    if (*got == 0) return Failure(unexpected_eof());
    if (direct) {
      dst += *got;
      left -= *got;
    } else {
      begin_ = 0;
      end_ = *got;
    }
  }
  return {};
}

// The vector grows only as bytes actually arrive, so a claimed size larger than the input fails at
// end of file without allocating all of it first.
Result<void> BufferedReader::read_exact_growing(std::vector<unsigned char>& out, std::uint64_t n) {
  constexpr std::uint64_t kStep = 1u << 20;
  out.clear();
  std::uint64_t done = 0;
  while (done < n) {
    // Each step is the larger of 1 MiB and what has been read so far, so the size roughly doubles.
    // For example, n = 5 MiB reads steps of 1, 1, 2 and 1 MiB.
    const std::uint64_t step = std::min(n - done, std::max<std::uint64_t>(kStep, done));
    out.resize(static_cast<std::size_t>(done + step));
    IBT_TRY(read_exact(std::span(out.data() + done, static_cast<std::size_t>(step))));
    done += step;
  }
  return {};
}

}  // namespace ibt
