// SPDX-License-Identifier: MIT
#pragma once
// The in-memory JSON document. Objects keep their members in ascending byte order of the keys
// (adding a present key replaces its value), so insertion order never shows in the text.
// A value is 16 bytes; member names are views of text that outlives the tree (string literals,
// or names interned with JsonKey::intern), so fixed names are never copied per object. Write a
// tree with JsonWriter::value (json_writer.h).
//
//   ibt::JsonValue lap = ibt::JsonValue::object();
//   lap.set("lap", ibt::JsonValue::sint(3));
//   lap.set("time", ibt::JsonValue::f64(92.417));
//   ibt::JsonValue laps = ibt::JsonValue::array();
//   laps.push_back(std::move(lap));

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ibt {

class JsonWriter;

/// A member name. Construct from a string literal, or intern text that is not static.
class JsonKey {
 public:
  template <std::size_t N>
  consteval JsonKey(const char (&text)[N]) : text_(text, N - 1) {}
  /// A key for text of any lifetime: stored once per distinct text for the rest of the process.
  static JsonKey intern(std::string_view text);
  [[nodiscard]] std::string_view view() const { return text_; }

 private:
  explicit JsonKey(std::string_view text, int /*interned*/) : text_(text) {}
  std::string_view text_;
};

/// A subtree that writes itself: compact storage for large uniform parts of a document (such as
/// one object per telemetry record) that would be wasteful as a tree of nodes.
class JsonCustom {
 public:
  virtual ~JsonCustom() = default;
  virtual void write(JsonWriter& writer) const = 0;
};

struct JsonMember;

class JsonValue {
 public:
  enum class Kind : std::uint8_t { Null, Bool, UInt, NegInt, Float, String, Array, Object, Custom };

  JsonValue() = default;
  JsonValue(JsonValue&& other) noexcept;
  JsonValue& operator=(JsonValue&& other) noexcept;
  JsonValue(const JsonValue&) = delete;
  JsonValue& operator=(const JsonValue&) = delete;
  ~JsonValue() { release(); }

  static JsonValue null() { return JsonValue(); }
  static JsonValue boolean(bool b);
  static JsonValue uint(std::uint64_t x);
  /// Negative values become negative integers, others unsigned ones.
  static JsonValue sint(std::int64_t x);
  /// A finite value becomes a float; NaN and infinities become null.
  static JsonValue f64(double x);
  /// The exact 64-bit widening of a finite 32-bit float; NaN and infinities become null.
  static JsonValue f32(float v) { return f64(static_cast<double>(v)); }
  static JsonValue string(std::string text);
  /// A string when present, null when absent.
  static JsonValue optional_string(const std::optional<std::string>& text);
  static JsonValue array();
  static JsonValue object();
  static JsonValue custom(std::unique_ptr<JsonCustom> node);

  [[nodiscard]] Kind kind() const { return kind_; }
  [[nodiscard]] bool as_bool() const { return u_.b; }
  [[nodiscard]] std::uint64_t as_uint() const { return u_.u; }
  [[nodiscard]] std::int64_t as_int() const { return u_.i; }
  [[nodiscard]] double as_double() const { return u_.d; }
  [[nodiscard]] const std::string& as_string() const { return *u_.s; }

  // Arrays.
  void push_back(JsonValue v);
  void reserve(std::size_t n);
  [[nodiscard]] const std::vector<JsonValue>& elements() const { return *u_.a; }

  // Objects.
  /// Adds or replaces the member key, keeping the members sorted.
  JsonValue& set(JsonKey key, JsonValue v);
  [[nodiscard]] const JsonValue* find(std::string_view key) const;
  [[nodiscard]] const std::vector<JsonMember>& members() const { return *u_.o; }

  [[nodiscard]] const JsonCustom& custom_node() const { return *u_.c; }

 private:
  void release();

  Kind kind_ = Kind::Null;
  union {
    bool b;
    std::uint64_t u;
    std::int64_t i;
    double d;
    std::string* s;
    std::vector<JsonValue>* a;
    std::vector<JsonMember>* o;
    JsonCustom* c;
  } u_{};
};
// Documents hold millions of values: a value is a kind and one 8-byte payload.
static_assert(sizeof(JsonValue) <= 16, "a JsonValue is at most 16 bytes");

struct JsonMember {
  JsonKey key;
  JsonValue value;
};

}  // namespace ibt
