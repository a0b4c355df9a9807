// SPDX-License-Identifier: MIT
#include "ibt/buffered_reader.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "ibt/error_text.h"
#include "support/test_support.h"

namespace {

using ibt::BufferedReader;
using ibt::ByteInput;
using ibt::Error;
using ibt::Result;

// The expected request sizes below are computed from this size, not from a literal.
constexpr std::size_t kBuffer = BufferedReader::kBufferSize;

// Byte i is i*7 plus i/251, cut to a byte; the second term breaks the 256-byte cycle of i*7, so
// bytes read from a wrong offset rarely match.
std::vector<unsigned char> pattern(std::size_t n) {
  std::vector<unsigned char> bytes(n);
  for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<unsigned char>(i * 7 + i / 251);
  return bytes;
}

/// Bytes handed out at most `chunk` at a time, each call logged; a failure can be set for one call.
class ScriptedInput final : public ByteInput {
 public:
  // The test owns the log and the input holds it by reference, so requests and seeks can be
  // checked after the input has been moved into a reader.
  struct Log {
    std::vector<std::size_t> requests;  // n of each read_some
    std::vector<std::int64_t> seeks;
  };
  ScriptedInput(std::vector<unsigned char> bytes, std::size_t chunk, Log& log,
                std::optional<std::size_t> fail_at_call = {}, Error failure = ibt::os_error(EIO))
      : bytes_(std::move(bytes)),
        chunk_(chunk),
        log_(log),
        fail_at_(fail_at_call),
        failure_(std::move(failure)) {}

  Result<std::size_t> read_some(unsigned char* dst, std::size_t n) override {
    log_.requests.push_back(n);
    // fail_at_call counts from zero: the request is logged first, and the call whose position in
    // the log is fail_at_ + 1 fails without handing out any bytes.
    if (fail_at_ && *fail_at_ + 1 == log_.requests.size()) return ibt::Failure(failure_);
    // min(pos_, size) keeps the remaining count at zero after a seek past the end, instead of
    // wrapping the unsigned subtraction.
    const std::size_t count = std::min({n, chunk_, bytes_.size() - std::min(pos_, bytes_.size())});
    std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(pos_), count, dst);
    pos_ += count;
    return count;
  }
  Result<void> seek(std::int64_t position) override {
    log_.seeks.push_back(position);
    // A position past the end is stored as it is; read_some then hands out zero bytes.
    pos_ = static_cast<std::size_t>(position);
    return {};
  }

 private:
  std::vector<unsigned char> bytes_;
  std::size_t chunk_;
  Log& log_;
  std::optional<std::size_t> fail_at_;
  Error failure_;
  std::size_t pos_ = 0;
};

// The bytes are copied into the input, but the log is held by reference and must outlive the
// reader.
BufferedReader scripted(const std::vector<unsigned char>& bytes, std::size_t chunk,
                        ScriptedInput::Log& log, std::optional<std::size_t> fail_at = {},
                        Error failure = ibt::os_error(EIO)) {
  return BufferedReader(std::make_unique<ScriptedInput>(bytes, chunk, log, fail_at, failure));
}

TEST(BufferedReader, ShortReadsOfEverySizeGiveTheBytesInOrder) {
  // Reads of mixed sizes, small ones that straddle the buffer's end and large ones past it.
  const std::size_t reads[] = {1, 8190, 5, 3, 8192, 8193, 7, 20000, 8185, 1, 16384, 2};
  // The pattern is exactly as long as all the reads together, so once they are done one more byte
  // must hit the end of input.
  std::size_t total = 0;
  for (std::size_t n : reads) total += n;
  const std::vector<unsigned char> bytes = pattern(total);
  // The chunk sizes cover single bytes, sizes around half and full buffer, and one larger than any
  // read, so refills and direct reads meet short reads at every boundary.
  for (std::size_t chunk : {1u, 2u, 3u, 7u, 64u, 4095u, 4096u, 8191u, 8192u, 8193u, 100000u}) {
    ScriptedInput::Log log;
    BufferedReader reader = scripted(bytes, chunk, log);
    std::size_t at = 0;
    for (std::size_t n : reads) {
      std::vector<unsigned char> out(n);
      ASSERT_TRUE(reader.read_exact(out)) << "chunk " << chunk << " at " << at;
      ASSERT_TRUE(
          std::equal(out.begin(), out.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at)))
          << "chunk " << chunk << " at " << at;
      at += n;
    }
    std::vector<unsigned char> more(1);
    const auto end = reader.read_exact(more);
    // A read that cannot be filled fails with UnexpectedEof rather than succeeding with fewer
    // bytes.
    ASSERT_FALSE(end) << "chunk " << chunk;
    EXPECT_EQ(end.error().kind, Error::Kind::UnexpectedEof);
  }
}

TEST(BufferedReader, LargeReadsBypassTheBuffer) {
  const std::vector<unsigned char> bytes = pattern(50000);
  ScriptedInput::Log log;
  // A chunk of 100000 answers every request in full, so the log shows exactly what the reader
  // asked for.
  BufferedReader reader = scripted(bytes, 100000, log);
  std::vector<unsigned char> small(10);
  std::vector<unsigned char> large(20000);
  ASSERT_TRUE(reader.read_exact(small));  // fills the buffer
  ASSERT_TRUE(reader.read_exact(large));  // the buffer's 8182 bytes, then 11818 straight in
  ASSERT_TRUE(reader.read_exact(small));  // fills the buffer again
  // There are only three requests: the rest of the large read went straight into the caller's
  // memory instead of through a refill.
  EXPECT_EQ(log.requests, (std::vector<std::size_t>{kBuffer, 20000 - (kBuffer - 10), kBuffer}));
  EXPECT_TRUE(std::equal(large.begin(), large.end(), bytes.begin() + 10));
  EXPECT_TRUE(std::equal(small.begin(), small.end(), bytes.begin() + 20010));
}

TEST(BufferedReader, EndOfInputAndErrorsEndTheRead) {
  const std::vector<unsigned char> bytes = pattern(10000);
  // scripted injects expected as the failure, so in the error cases it is both the error raised
  // and the error the read must report.
  struct Case {
    const char* desc;
    std::vector<std::size_t> reads;  // the last one fails
    std::size_t chunk;
    std::optional<std::size_t> fail_at_call;
    Error expected;
  };
  const Error io = ibt::os_error(EIO);
  const Error data = ibt::invalid_data("odd input");
  // With chunk 1000, the first three requests of the last case give 1000 bytes each and the fourth
  // fails partway through the 5000-byte read.
  const Case cases[] = {
      {"end inside a small read", {9990, 11}, 100000, {}, ibt::unexpected_eof()},
      {"end inside a large read", {100, 9901}, 100000, {}, ibt::unexpected_eof()},
      {"large read of a shorter input", {10001}, 3000, {}, ibt::unexpected_eof()},
      {"error refilling the buffer", {8192, 1}, 100000, 1, io},
      {"error in a large read", {8000, 9000}, 100000, 1, io},
      {"error after short reads", {5000}, 1000, 3, data},
  };
  for (const Case& c : cases) {
    ScriptedInput::Log log;
    BufferedReader reader = scripted(bytes, c.chunk, log, c.fail_at_call, c.expected);
    // r starts as a success; the loop stops at the first failure, which each case places on its
    // last read.
    Result<void> r;
    for (std::size_t n : c.reads) {
      std::vector<unsigned char> out(n);
      r = reader.read_exact(out);
      if (!r) break;
    }
    ASSERT_FALSE(r) << c.desc;
    EXPECT_EQ(r.error().kind, c.expected.kind) << c.desc;
    // Comparing descriptions as well as kinds checks that the injected error is passed on, not
    // replaced by another.
    EXPECT_EQ(ibt::describe(r.error()), ibt::describe(c.expected)) << c.desc;
  }
}

TEST(BufferedReader, SeekEmptiesTheBuffer) {
  const std::vector<unsigned char> bytes = pattern(30000);
  ScriptedInput::Log log;
  BufferedReader reader = scripted(bytes, 100000, log);
  std::vector<unsigned char> out(10);
  ASSERT_TRUE(reader.read_exact(out));
  // 5 and 9 lie inside the 10 bytes already buffered, yet each still causes a fresh request, as
  // the count below shows.
  for (std::int64_t to : {5, 0, 20000, 9}) {  // inside the buffered bytes, and outside them
    ASSERT_TRUE(reader.seek(to));
    ASSERT_TRUE(reader.read_exact(out));
    EXPECT_TRUE(std::equal(out.begin(), out.end(), bytes.begin() + to)) << to;
  }
  EXPECT_EQ(log.seeks, (std::vector<std::int64_t>{5, 0, 20000, 9}));
  EXPECT_EQ(log.requests.size(), 5u);  // each read after a seek refilled the buffer
}

// Both inputs must refuse -1 with the same text: the given Linux text on POSIX, the description of
// Windows code 131 on Windows.
TEST(ByteInputs, MemoryAndFileRefuseANegativePositionAlike) {
  const std::vector<unsigned char> bytes = pattern(100);
  testing_support::TempDir dir;
  const std::string path = dir.file("bytes");
  ASSERT_TRUE(testing_support::write_file(
      path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())));
  auto file = ibt::open_file_input(path);
  ASSERT_TRUE(file);
  // The file input is moved out of its Result into the array, so both kinds go through one loop.
  std::unique_ptr<ByteInput> inputs[] = {ibt::memory_input(bytes), std::move(*file)};
  for (std::unique_ptr<ByteInput>& input : inputs) {
    const auto refused = input->seek(-1);
    ASSERT_FALSE(refused);
    EXPECT_EQ(ibt::describe(refused.error()),
              testing_support::os_error_text(
                  "Os { code: 22, kind: InvalidInput, message: \"Invalid argument\" }",
                  testing_support::kWindowsNegativeSeek));
    // Past the end: reads give 0 bytes, so an exact read is UnexpectedEof.
    BufferedReader reader(std::move(input));
    // Seeking to 98 leaves exactly two bytes, so the two-byte read succeeds and ends on the last
    // byte.
    ASSERT_TRUE(reader.seek(98));
    std::vector<unsigned char> out(2);
    ASSERT_TRUE(reader.read_exact(out));
    EXPECT_EQ(out[1], bytes[99]);
    // The seek past the end succeeds; only the read after it fails.
    ASSERT_TRUE(reader.seek(1000));
    const auto past = reader.read_exact(out);
    ASSERT_FALSE(past);
    EXPECT_EQ(past.error().kind, Error::Kind::UnexpectedEof);
  }
}

}  // namespace
