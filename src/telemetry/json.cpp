// SPDX-License-Identifier: MIT
#include "ibt/json.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace ibt {

// Names live in one set for the whole process, so each key's view stays valid for the program's
// lifetime and equal names share one copy.
JsonKey JsonKey::intern(std::string_view text) {
  static std::set<std::string, std::less<>> names;
  auto it = names.find(text);
  if (it == names.end()) it = names.emplace(text).first;
  return JsonKey(std::string_view(*it), 0);
}

// The payload pointer moves and the source becomes Null, so a heap payload has one owner at any
// time and is deleted only once.
JsonValue::JsonValue(JsonValue&& other) noexcept : kind_(other.kind_), u_(other.u_) {
  other.kind_ = Kind::Null;
}

JsonValue& JsonValue::operator=(JsonValue&& other) noexcept {
  if (this != &other) {
    release();
    kind_ = other.kind_;
    u_ = other.u_;
    other.kind_ = Kind::Null;
  }
  return *this;
}

// Only the String, Array, Object and Custom kinds own a heap payload; scalars own nothing.
// Resetting to Null makes a second release harmless.
void JsonValue::release() {
  switch (kind_) {
    case Kind::String:
      delete u_.s;
      break;
    case Kind::Array:
      delete u_.a;
      break;
    case Kind::Object:
      delete u_.o;
      break;
    case Kind::Custom:
      delete u_.c;
      break;
    default:
      break;
  }
  kind_ = Kind::Null;
}

JsonValue JsonValue::boolean(bool b) {
  JsonValue v;
  v.kind_ = Kind::Bool;
  v.u_.b = b;
  return v;
}

JsonValue JsonValue::uint(std::uint64_t x) {
  JsonValue v;
  v.kind_ = Kind::UInt;
  v.u_.u = x;
  return v;
}

// Non-negative values become UInt, so NegInt holds only negative numbers and each integer has a
// single form.
JsonValue JsonValue::sint(std::int64_t x) {
  if (x >= 0) return uint(static_cast<std::uint64_t>(x));
  JsonValue v;
  v.kind_ = Kind::NegInt;
  v.u_.i = x;
  return v;
}

JsonValue JsonValue::f64(double x) {
  JsonValue v;
  // NaN and the infinities become Null, since JSON has no way to write them.
  if (!std::isfinite(x)) return v;
  v.kind_ = Kind::Float;
  v.u_.d = x;
  return v;
}

JsonValue JsonValue::string(std::string text) {
  JsonValue v;
  v.kind_ = Kind::String;
  v.u_.s = new std::string(std::move(text));
  return v;
}

JsonValue JsonValue::optional_string(const std::optional<std::string>& text) {
  return text ? string(*text) : JsonValue();
}

JsonValue JsonValue::array() {
  JsonValue v;
  v.kind_ = Kind::Array;
  v.u_.a = new std::vector<JsonValue>();
  return v;
}

JsonValue JsonValue::object() {
  JsonValue v;
  v.kind_ = Kind::Object;
  v.u_.o = new std::vector<JsonMember>();
  return v;
}

JsonValue JsonValue::custom(std::unique_ptr<JsonCustom> node) {
  JsonValue v;
  v.kind_ = Kind::Custom;
  v.u_.c = node.release();
  return v;
}

// Precondition: the value is an Array; unlike reserve, this does not check its kind.
void JsonValue::push_back(JsonValue v) {
  u_.a->push_back(std::move(v));
}

void JsonValue::reserve(std::size_t n) {
  if (kind_ == Kind::Array) u_.a->reserve(n);
  if (kind_ == Kind::Object) u_.o->reserve(n);
}

// Members stay sorted by key and are found by binary search; a key already present has its value
// replaced, so no key appears twice. Precondition: the value is an Object.
JsonValue& JsonValue::set(JsonKey key, JsonValue v) {
  std::vector<JsonMember>& members = *u_.o;
  // Unsigned byte order: std::string_view compares with char_traits<char>, which compares as
  // unsigned char.
  auto it =
      std::lower_bound(members.begin(), members.end(), key.view(),
                       [](const JsonMember& m, std::string_view k) { return m.key.view() < k; });
  if (it != members.end() && it->key.view() == key.view()) {
    it->value = std::move(v);
    return it->value;
  }
  return members.insert(it, JsonMember{key, std::move(v)})->value;
}

// A linear scan, although the members are sorted; a value that is not an object gives nullptr.
const JsonValue* JsonValue::find(std::string_view key) const {
  if (kind_ != Kind::Object) return nullptr;
  for (const JsonMember& m : *u_.o) {
    if (m.key.view() == key) return &m.value;
  }
  return nullptr;
}

}  // namespace ibt
