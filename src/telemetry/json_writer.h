// SPDX-License-Identifier: MIT
#pragma once
// Writes JSON text into a sink through one buffer. The indent decides the form: 0 gives the
// compact form (no whitespace at all), 2 the pretty form (each member and element on its own
// line). Whitespace is decided in one place, before each value.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "telemetry/json.h"
#include "telemetry/result.h"
#include "telemetry/text_sink.h"

namespace telemetry {

class JsonWriter {
 public:
  /// buffer_size bytes are collected before each write to the sink.
  JsonWriter(TextSink& sink, int indent, std::size_t buffer_size = 8192);

  void begin_object();
  void end_object();
  void begin_array();
  void end_array();
  /// The next member's name; its value follows with one of the value calls.
  void key(std::string_view name);

  void null();
  void boolean(bool b);
  void uint(std::uint64_t v);
  void sint(std::int64_t v);
  /// Finite values in the shortest round-trip form; NaN and infinities as null.
  void f64(double v);
  /// The exact 64-bit widening of the value.
  void f32(float v) { f64(static_cast<double>(v)); }
  void string(std::string_view text);
  /// A whole tree.
  void value(const JsonValue& v);

  /// Whether the sink has refused a write so far (before finish, a write made while streaming).
  bool failed() const { return error_.has_value(); }

  /// Hands the buffered text to the sink and returns the first error the sink reported; after an
  /// error the rest of the text is dropped.
  Result<void> finish();

 private:
  friend class SampleTableWriter;

  void before_value();
  void newline_indent(std::size_t depth);
  void flush();
  /// Makes room for n bytes in the buffer (n must not exceed the buffer size).
  void reserve(std::size_t n) {
    if (size_ + n > capacity_) flush();
  }
  void put(char c) { buffer_[size_++] = c; }
  void put(const char* s, std::size_t n);
  void raw(std::string_view text);
  /// A quoted, escaped string token.
  void put_string(std::string_view text);

  /// Room behind the capacity for fixed-size block copies that reach past the bytes they write.
  static constexpr std::size_t kSlack = 96;

  struct Level {
    bool is_object;
    bool has_items;
  };

  TextSink& sink_;
  int indent_;
  std::size_t capacity_;
  std::unique_ptr<char[]> buffer_;
  std::size_t size_ = 0;
  std::vector<Level> stack_;
  bool after_key_ = false;
  std::optional<Error> error_;
};

/// The whole text of a tree in one string (tests and small documents).
std::string json_text(const JsonValue& v, int indent);

}  // namespace telemetry
