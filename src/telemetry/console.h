// SPDX-License-Identifier: MIT
#pragma once
// The tools' console: standard output and error as text sinks, and the pair a run reports to.

#include <string_view>

#include "ibt/result.h"
#include "ibt/text_sink.h"
#include "telemetry/platform.h"

namespace ibt {

/// Writes to an open file or standard stream: a write of zero bytes is the WriteZero error, other
/// failures the operating-system error.
class FileSink : public TextSink {
 public:
  explicit FileSink(platform::NativeFile file) : file_(file) {}
  Result<void> write(std::string_view text) override;
  [[nodiscard]] platform::NativeFile file() const { return file_; }

 private:
  platform::NativeFile file_;
};

/// The two console streams of one run.
struct Console {
  TextSink& out;
  TextSink& err;
  /// Writes a message to standard error; a console that cannot take it is not an error.
  void message(std::string_view text) const { (void)err.write(text); }
};

}  // namespace ibt
