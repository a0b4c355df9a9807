// SPDX-License-Identifier: MIT
#pragma once
// Where a JSON writer's text goes: a TextSink takes text or fails with the error that stopped it.
// StringSink keeps the text in memory; a tool builder derives a sink of their own for a socket,
// a compressor or a file of their choosing.
//
//   ibt::StringSink sink;
//   ibt::JsonWriter json(sink, 0);
//   ... write the document ...
//   use(sink.text());

#include <string>
#include <string_view>

#include "ibt/result.h"

namespace ibt {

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

}  // namespace ibt
