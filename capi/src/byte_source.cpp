// SPDX-License-Identifier: MIT
#include "byte_source.h"

#include <span>

namespace ibt_capi {
namespace {

/// Passes reads and seeks on and hides the file behind them.
class AnonymousInput : public telemetry::ByteInput {
 public:
  explicit AnonymousInput(std::unique_ptr<telemetry::ByteInput> input) : input_(std::move(input)) {}
  telemetry::Result<std::size_t> read_some(unsigned char* dst, std::size_t n) override {
    return input_->read_some(dst, n);
  }
  telemetry::Result<void> seek(std::int64_t position) override { return input_->seek(position); }

 private:
  std::unique_ptr<telemetry::ByteInput> input_;
};

}  // namespace

telemetry::Result<std::unique_ptr<telemetry::ByteInput>> ByteSource::open() const {
  if (in_memory) return telemetry::memory_input(std::span(bytes.data(), bytes.size()));
  auto input = telemetry::open_file_input(path);
  if (!input) return telemetry::Failure(std::move(input).error());
  return std::unique_ptr<telemetry::ByteInput>(std::make_unique<AnonymousInput>(std::move(*input)));
}

}  // namespace ibt_capi
