// SPDX-License-Identifier: MIT
#pragma once
// Byte inputs (a file, or bytes in memory) behind an 8192-byte read buffer. Reads are exact: a
// read that meets the end of the input first is UnexpectedEof; a seek empties the buffer.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "telemetry/platform.h"
#include "telemetry/result.h"

namespace telemetry {

/// Where the bytes of a recording come from.
class ByteInput {
 public:
  virtual ~ByteInput() = default;
  /// One read of at most n bytes into dst; 0 at the end of the input.
  virtual Result<std::size_t> read_some(unsigned char* dst, std::size_t n) = 0;
  /// Moves to an absolute position; a negative one is refused as the file system refuses it.
  virtual Result<void> seek(std::int64_t position) = 0;
  /// The open file, or kNoFile for an input that is not a file.
  [[nodiscard]] virtual platform::NativeFile native_file() const { return platform::kNoFile; }
};

/// A file opened for reading by path. A FIFO without a writer does not block the open;
/// interrupted reads are repeated.
Result<std::unique_ptr<ByteInput>> open_file_input(const std::string& path);

/// Opens the input of a recording named by a path.
using InputOpener = std::function<Result<std::unique_ptr<ByteInput>>(const std::string& path)>;

/// Bytes in memory (tests and fuzz targets), which must outlive the input. Reads past the end
/// give 0 bytes; a negative position is refused like a file's.
std::unique_ptr<ByteInput> memory_input(std::span<const unsigned char> bytes);

class BufferedReader {
 public:
  static constexpr std::size_t kBufferSize = 8192;

  explicit BufferedReader(std::unique_ptr<ByteInput> input);
  /// Opens path for reading.
  static Result<BufferedReader> open(const std::string& path);

  BufferedReader(BufferedReader&&) noexcept = default;
  BufferedReader& operator=(BufferedReader&&) noexcept = default;

  /// Moves to an absolute position.
  Result<void> seek(std::int64_t position);
  /// Fills out completely or fails; the bytes read so far are then meaningless.
  Result<void> read_exact(std::span<unsigned char> out);
  /// Reads exactly n bytes into out (resized to n). Memory grows with the bytes that actually
  /// arrive, so a huge n on a short input fails with UnexpectedEof without allocating n bytes.
  Result<void> read_exact_growing(std::vector<unsigned char>& out, std::uint64_t n);

  [[nodiscard]] const ByteInput& input() const { return *input_; }

 private:
  std::unique_ptr<ByteInput> input_;
  std::unique_ptr<std::array<unsigned char, kBufferSize>> buffer_ =
      std::make_unique<std::array<unsigned char, kBufferSize>>();
  std::size_t begin_ = 0;  // next unread byte in buffer_
  std::size_t end_ = 0;    // one past the last valid byte in buffer_
};

}  // namespace telemetry
