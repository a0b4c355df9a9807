// SPDX-License-Identifier: MIT
#pragma once
// Destinations of text: standard output and error, an output file, or memory (tests).

#include <string>
#include <string_view>

#include "telemetry/platform.h"
#include "telemetry/result.h"

namespace telemetry {

class TextSink {
 public:
  virtual ~TextSink() = default;
  /// Takes all of text or fails.
  virtual Result<void> write(std::string_view text) = 0;
};

/// Collects text in memory.
class StringSink : public TextSink {
 public:
  Result<void> write(std::string_view text) override {
    text_.append(text);
    return {};
  }
  [[nodiscard]] const std::string& text() const { return text_; }

 private:
  std::string text_;
};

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

}  // namespace telemetry
