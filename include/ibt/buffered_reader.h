// SPDX-License-Identifier: MIT
#pragma once
// Where a recording's bytes come from: a file by path, bytes in memory (a download, a test), or
// an input of the caller's own (derive ByteInput), behind an 8192-byte read buffer. Reads are
// exact: a read that meets the end of the input first is UnexpectedEof; a seek empties the buffer.
// Open a recording from any of them with open_ibt_file (ibt_file.h).
//
//   std::vector<unsigned char> bytes = download();  // must outlive the reader
//   auto file = ibt::open_ibt_file(ibt::BufferedReader(ibt::memory_input(bytes)),
//                                  ibt::OpenOptions{});
//
//   auto reader = ibt::BufferedReader::open("session.ibt");
//   if (!reader) return ibt::Failure(std::move(reader).error());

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

#include "ibt/result.h"

namespace ibt {

/// Where the bytes of a recording come from.
class ByteInput {
 public:
  virtual ~ByteInput() = default;
  /// One read of at most n bytes into dst; 0 at the end of the input.
  virtual Result<std::size_t> read_some(unsigned char* dst, std::size_t n) = 0;
  /// Moves to an absolute position; a negative one is refused as the file system refuses it.
  virtual Result<void> seek(std::int64_t position) = 0;
  /// Whether path names the file this input reads (the same device and file number, which links
  /// of either kind share); false for an input that is not a file, or when either cannot be
  /// examined. A tool uses it to refuse an output path that would overwrite its own input.
  [[nodiscard]] virtual bool is_file_named(const std::string& path) const {
    (void)path;
    return false;
  }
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

}  // namespace ibt
