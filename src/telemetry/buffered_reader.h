#pragma once
// A read-only file behind an 8192-byte read buffer. Reads are exact (a read that meets the end of
// the file first is UnexpectedEof, interrupted reads are repeated); a seek empties the buffer.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "telemetry/platform.h"
#include "telemetry/result.h"

namespace telemetry {

class BufferedReader {
 public:
  static constexpr std::size_t kBufferSize = 8192;

  /// Opens path for reading. A FIFO without a writer does not block the open.
  static Result<BufferedReader> open(const std::string& path);

  BufferedReader(BufferedReader&& other) noexcept;
  BufferedReader& operator=(BufferedReader&& other) noexcept;
  BufferedReader(const BufferedReader&) = delete;
  BufferedReader& operator=(const BufferedReader&) = delete;
  ~BufferedReader();

  /// Moves to an absolute position; a negative one is refused by the system (InvalidInput).
  Result<void> seek(std::int64_t position);
  /// Fills out completely or fails; the bytes read so far are then meaningless.
  Result<void> read_exact(std::span<unsigned char> out);
  /// Reads exactly n bytes into out (resized to n). Memory grows with the bytes that actually
  /// arrive, so a huge n on a short file fails with UnexpectedEof without allocating n bytes.
  Result<void> read_exact_growing(std::vector<unsigned char>& out, std::uint64_t n);

  platform::NativeFile file() const { return file_; }

 private:
  explicit BufferedReader(platform::NativeFile file) : file_(file) {}
  platform::NativeFile file_ = platform::kNoFile;
  std::unique_ptr<std::array<unsigned char, kBufferSize>> buffer_ =
      std::make_unique<std::array<unsigned char, kBufferSize>>();
  std::size_t begin_ = 0;  // next unread byte in buffer_
  std::size_t end_ = 0;    // one past the last valid byte in buffer_
};

}  // namespace telemetry
