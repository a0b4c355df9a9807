// SPDX-License-Identifier: MIT
#include "byte_source.h"

#include <span>

namespace ibt_capi {
namespace {

/// Passes reads and seeks on and hides the file behind them.
class AnonymousInput : public ibt::ByteInput {
 public:
  // Forwards read_some and seek unchanged to the wrapped input, which it owns.
  explicit AnonymousInput(std::unique_ptr<ibt::ByteInput> input) : input_(std::move(input)) {}
  ibt::Result<std::size_t> read_some(unsigned char* dst, std::size_t n) override {
    return input_->read_some(dst, n);
  }
  ibt::Result<void> seek(std::int64_t position) override { return input_->seek(position); }

 private:
  std::unique_ptr<ibt::ByteInput> input_;
};

}  // namespace

ibt::Result<std::unique_ptr<ibt::ByteInput>> ByteSource::open() const {
  // Bytes held in memory give a memory input over the whole vector; each call starts a new input
  // at the first byte.
  if (in_memory) return ibt::memory_input(std::span(bytes.data(), bytes.size()));
  auto input = ibt::open_file_input(path);
  // A failure to open the file is passed on with its own error.
  if (!input) return ibt::Failure(std::move(input).error());
  // The explicit conversion to a base-class pointer lets the Result hold the wrapped input.
  return std::unique_ptr<ibt::ByteInput>(std::make_unique<AnonymousInput>(std::move(*input)));
}

}  // namespace ibt_capi
