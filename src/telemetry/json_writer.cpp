// SPDX-License-Identifier: MIT
#include "ibt/json_writer.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>

#include "telemetry/assert.h"
#include "telemetry/float_text.h"
#include "telemetry/int_text.h"

namespace ibt {
namespace {

bool needs_escape(unsigned char c) {
  return c < 0x20 || c == '"' || c == '\\';
}

// The spaces of an indent, copied as one block (JsonWriter::kSpaceBlock long).
constexpr char kSpaces[] = "                                                                ";

}  // namespace

// Capacity is at least 256 bytes; the kSlack bytes past it let the fast paths copy fixed-size
// blocks beyond the room they reserved.
JsonWriter::JsonWriter(TextSink& sink, int indent, std::size_t buffer_size)
    : sink_(sink),
      indent_(indent),
      capacity_(buffer_size < 256 ? 256 : buffer_size),
      buffer_(new char[capacity_ + kSlack]) {
  stack_.reserve(16);
}

// After the first sink failure the error is kept and later output is dropped, so finish reports
// that first error; the buffer is emptied either way.
void JsonWriter::flush() {
  if (size_ == 0) return;
  if (!error_) {
    auto r = sink_.write(std::string_view(buffer_.get(), size_));
    if (!r) error_ = std::move(r).error();
  }
  size_ = 0;
}

// Copies in chunks that fit the buffer and flushes whenever it is full, so text longer than the
// capacity still passes through.
void JsonWriter::put(const char* s, std::size_t n) {
  while (n > 0) {
    if (size_ == capacity_) flush();
    const std::size_t chunk = std::min(n, capacity_ - size_);
    std::memcpy(buffer_.get() + size_, s, chunk);
    size_ += chunk;
    s += chunk;
    n -= chunk;
  }
}

void JsonWriter::raw(std::string_view text) {
  put(text.data(), text.size());
}

void JsonWriter::newline_indent(std::size_t depth) {
  if (indent_ == 0) return;
  const std::size_t n = 1 + depth * static_cast<std::size_t>(indent_);
  // An indent longer than the buffer goes out one character at a time through put; otherwise it is
  // reserved and filled in one step. Example: indent 2 at depth 3 writes a line break and 6
  // spaces.
  if (n > capacity_) {
    put("\n", 1);
    for (std::size_t i = 1; i < n; ++i) put(" ", 1);
    return;
  }
  reserve(n);
  buffer_[size_] = '\n';
  std::memset(buffer_.get() + size_ + 1, ' ', n - 1);
  size_ += n;
}

// A value right after its key takes no separator; anywhere else it is a new array item or the
// top-level value.
void JsonWriter::before_value() {
  if (after_key_) {
    after_key_ = false;
    return;
  }
  IBT_ASSERT(stack_.empty() || !stack_.back().is_object, "a member's value needs its key first");
  before_item();
}

void JsonWriter::before_item() {
  if (stack_.empty()) return;
  Level& level = stack_.back();
  // Every item except the first of its level is preceded by a comma, then a line break and the
  // indent for depth stack_.size().
  if (level.has_items) {
    reserve(1);
    put(',');
  }
  level.has_items = true;
  newline_indent(stack_.size());
}

void JsonWriter::key(std::string_view name) {
  IBT_ASSERT(!stack_.empty() && stack_.back().is_object, "a key belongs inside an object");
  IBT_ASSERT(!after_key_, "a key follows a key without a value between them");
  // Member names are short and need no escape: separator, line break, indent, name and colon go
  // into the buffer with one room check.
  const std::size_t indent =
      indent_ == 0 ? 0 : 1 + stack_.size() * static_cast<std::size_t>(indent_);
  // Room for a comma, the line break and indent, the name, two quotes, the colon and a space.
  // Example: depth 1, indent 2, name "ts": 1 + 3 + 2 + 4 = 10 bytes.
  const std::size_t need = 1 + indent + name.size() + 4;
  bool plain = need <= capacity_ && !stack_.empty() && !after_key_;
  for (std::size_t i = 0; plain && i < name.size(); ++i) {
    plain = !needs_escape(static_cast<unsigned char>(name[i]));
  }
  // A name that needs escaping or does not fit the buffer takes the general path through
  // before_item and put_string.
  if (!plain) {
    before_item();
    put_string(name);
    reserve(2);
    put(':');
    if (indent_ != 0) put(' ');
    after_key_ = true;
    return;
  }
  reserve(need);
  char* p = buffer_.get() + size_;
  Level& level = stack_.back();
  if (level.has_items) *p++ = ',';
  level.has_items = true;
  if (indent != 0) {
    *p = '\n';
    // The block starts inside the room reserved, so it reaches at most kSpaceBlock bytes past it.
    static_assert(kSpaceBlock <= kSlack && sizeof kSpaces - 1 == kSpaceBlock);
    // Copies a whole block of spaces even when fewer are needed; the extra bytes fall in the slack
    // and past where size_ ends, so they are never written out.
    if (indent - 1 <= kSpaceBlock) {
      std::memcpy(p + 1, kSpaces, kSpaceBlock);
    } else {
      std::memset(p + 1, ' ', indent - 1);
    }
    p += indent;
  }
  *p++ = '"';
  static_assert(kShortName <= kSlack);
  // Short names are copied as a fixed kShortName block padded with zeros; only name.size() bytes
  // of it count.
  if (name.size() <= kShortName) {
    char block[kShortName] = {};
    std::memcpy(block, name.data(), name.size());
    std::memcpy(p, block, kShortName);
  } else {
    std::memcpy(p, name.data(), name.size());
  }
  p += name.size();
  *p++ = '"';
  *p++ = ':';
  if (indent_ != 0) *p++ = ' ';
  size_ = static_cast<std::size_t>(p - buffer_.get());
  after_key_ = true;
}

void JsonWriter::begin_object() {
  before_value();
  reserve(1);
  put('{');
  stack_.push_back(Level{true, false});
}

void JsonWriter::begin_array() {
  before_value();
  reserve(1);
  put('[');
  stack_.push_back(Level{false, false});
}

void JsonWriter::end_object() {
  end_level(true);
}

void JsonWriter::end_array() {
  end_level(false);
}

// A level with items closes on its own line at the parent's indent; an empty level closes right
// after its opening, giving {} or [].
void JsonWriter::end_level(bool object) {
  IBT_ASSERT(!stack_.empty(), "an end without its begin");
  IBT_ASSERT(stack_.back().is_object == object, "an end of another kind than its begin");
  IBT_ASSERT(!after_key_, "a key without its value");
  const bool had_items = stack_.back().has_items;
  stack_.pop_back();
  if (had_items) newline_indent(stack_.size());
  reserve(1);
  put(object ? '}' : ']');
}

// Lets a caller write items straight into the buffer: claim n bytes, write them, then pass the end
// to appended.
char* JsonWriter::append_room(std::size_t n) {
  IBT_ASSERT(n <= capacity_, "more room than the buffer holds");
  IBT_ASSERT(!stack_.empty() && !after_key_, "appended text is items of an open array or object");
  reserve(n);
  append_room_ = n;
  return buffer_.get() + size_;
}

void JsonWriter::appended(const char* end) {
  const char* start = buffer_.get() + size_;
  IBT_ASSERT(end >= start && end <= start + append_room_, "text outside the room claimed");
  // Empty appended text leaves has_items as it was, so the next item gets no stray comma.
  if (end != start) stack_.back().has_items = true;
  size_ = static_cast<std::size_t>(end - buffer_.get());
  append_room_ = 0;
}

void JsonWriter::null() {
  before_value();
  raw("null");
}

void JsonWriter::boolean(bool b) {
  before_value();
  raw(b ? "true" : "false");
}

void JsonWriter::uint(std::uint64_t v) {
  before_value();
  // 20 bytes hold the longest 64-bit unsigned decimal.
  reserve(20);
  size_ = static_cast<std::size_t>(write_decimal(buffer_.get() + size_, v) - buffer_.get());
}

void JsonWriter::sint(std::int64_t v) {
  before_value();
  reserve(kIntTextMax + 1);
  size_ = static_cast<std::size_t>(write_signed_decimal(buffer_.get() + size_, v) - buffer_.get());
}

void JsonWriter::f64(double v) {
  // Non-finite numbers are written as null, as JsonValue::f64 also makes them.
  if (!std::isfinite(v)) {
    null();
    return;
  }
  before_value();
  reserve(kFloatTextMax);
  size_ += format_json_double(v, buffer_.get() + size_);
}

void JsonWriter::string(std::string_view text) {
  before_value();
  put_string(text);
}

void JsonWriter::put_string(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  // Most strings (every member name) need no escape: one reserve, one copy.
  std::size_t first_escape = 0;
  while (first_escape < text.size() &&
         !needs_escape(static_cast<unsigned char>(text[first_escape]))) {
    ++first_escape;
  }
  if (first_escape == text.size() && text.size() + 2 <= capacity_) {
    reserve(text.size() + 2);
    put('"');
    std::memcpy(buffer_.get() + size_, text.data(), text.size());
    size_ += text.size();
    put('"');
    return;
  }
  reserve(1);
  put('"');
  std::size_t run = 0;  // start of the current stretch of characters that need no escape
  // The text is copied in stretches: the unescaped run before each special character goes out,
  // then that character's escape. Example: a"b writes a, then \", then b.
  for (std::size_t i = first_escape; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (!needs_escape(c)) continue;
    put(text.data() + run, i - run);
    run = i + 1;
    reserve(6);
    switch (c) {
      case '"':
        put("\\\"", 2);
        break;
      case '\\':
        put("\\\\", 2);
        break;
      case '\b':
        put("\\b", 2);
        break;
      case '\t':
        put("\\t", 2);
        break;
      case '\n':
        put("\\n", 2);
        break;
      case '\f':
        put("\\f", 2);
        break;
      case '\r':
        put("\\r", 2);
        break;
      default: {
        const char esc[6] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 15]};
        put(esc, 6);
      }
    }
  }
  put(text.data() + run, text.size() - run);
  reserve(1);
  put('"');
}

void JsonWriter::value(const JsonValue& v) {
  switch (v.kind()) {
    case JsonValue::Kind::Null:
      null();
      break;
    case JsonValue::Kind::Bool:
      boolean(v.as_bool());
      break;
    case JsonValue::Kind::UInt:
      uint(v.as_uint());
      break;
    case JsonValue::Kind::NegInt:
      sint(v.as_int());
      break;
    case JsonValue::Kind::Float:
      f64(v.as_double());
      break;
    case JsonValue::Kind::String:
      string(v.as_string());
      break;
    case JsonValue::Kind::Array:
      begin_array();
      for (const JsonValue& e : v.elements()) value(e);
      end_array();
      break;
    case JsonValue::Kind::Object:
      begin_object();
      for (const JsonMember& m : v.members()) {
        key(m.key.view());
        value(m.value);
      }
      end_object();
      break;
    // A custom node writes itself through this writer.
    case JsonValue::Kind::Custom:
      v.custom_node().write(*this);
      break;
  }
}

// Every array and object must be closed first; the last flush may itself fail, and the first sink
// error met is the one returned.
Result<void> JsonWriter::finish() {
  IBT_ASSERT(stack_.empty() && !after_key_, "an array or object left open");
  flush();
  if (error_) return Failure(*error_);
  return {};
}

// Writes into a string through a 64 KiB buffer; the result of finish is discarded.
std::string json_text(const JsonValue& v, int indent) {
  StringSink sink;
  JsonWriter writer(sink, indent, 1 << 16);
  writer.value(v);
  (void)writer.finish();
  return sink.text();
}

}  // namespace ibt
