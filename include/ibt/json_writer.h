// SPDX-License-Identifier: MIT
#pragma once
// Writes JSON text into a sink through one buffer. The indent decides the form: 0 gives the
// compact form (no whitespace at all), 2 the pretty form (each member and element on its own
// line). Whitespace is decided in one place, before each value. Numbers are written in their
// shortest round-trip form. A write error of the sink stops the writing and is reported by
// finish.
//
//   ibt::StringSink sink;
//   ibt::JsonWriter json(sink, 2);
//   json.begin_object();
//   json.key("track");
//   json.string("Circuit");
//   json.key("laps");
//   json.value(laps);  // a JsonValue tree (json.h)
//   json.end_object();
//   if (auto done = json.finish(); !done) return done;

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ibt/json.h"
#include "ibt/result.h"
#include "ibt/text_sink.h"

namespace ibt {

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

  // ---- Appending text of one's own -------------------------------------------------------
  // A writer of many alike values (a table of samples) prepares their separators and indents
  // once and copies them straight into the buffer, as the next elements of the array (or members
  // of the object) open now:
  //
  //   char* p = writer.append_room(n);   // room for up to n bytes, n <= append_capacity()
  //   ... write at most n bytes from p ...
  //   writer.appended(p_end);            // the text now ends at p_end
  //
  // The caller lays the text out itself (commas, line breaks and indents by depth() and
  // indent()); the writer takes it as one or more items of the open array or object.

  /// The indent of the pretty form (0: compact).
  [[nodiscard]] int indent() const { return indent_; }
  /// The levels of arrays and objects open now.
  [[nodiscard]] std::size_t depth() const { return stack_.size(); }
  /// The largest room append_room can give at once.
  [[nodiscard]] std::size_t append_capacity() const { return capacity_; }
  /// Room for n bytes of text at the end of the buffer (flushed first when needed).
  char* append_room(std::size_t n);
  /// Ends the text started at the last append_room at end; text that is not empty counts as an
  /// item of the open array or object.
  void appended(const char* end);

  /// Whether the sink has refused a write so far (before finish, a write made while streaming).
  [[nodiscard]] bool failed() const { return error_.has_value(); }

  /// Hands the buffered text to the sink and returns the first error the sink reported; after an
  /// error the rest of the text is dropped. Every array and object must be closed.
  Result<void> finish();

 private:
  /// The separator, line break and indent before a value (nothing after a key).
  void before_value();
  /// The separator, line break and indent before an element or a member.
  void before_item();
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
  /// Closes the innermost level, which must be an object (or an array).
  void end_level(bool object);

  // Short texts are copied as fixed-size blocks that may reach past the bytes they write: the
  // spaces of an indent, and a member name of up to kShortName bytes.
  static constexpr std::size_t kSpaceBlock = 64;
  static constexpr std::size_t kShortName = 16;
  /// Room behind the capacity for the part of a block beyond the room reserved for its text.
  static constexpr std::size_t kSlack = kSpaceBlock > kShortName ? kSpaceBlock : kShortName;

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
  std::size_t append_room_ = 0;  // bytes claimed by the last append_room
  std::optional<Error> error_;
};

/// The whole text of a tree in one string (tests and small documents).
std::string json_text(const JsonValue& v, int indent);

}  // namespace ibt
