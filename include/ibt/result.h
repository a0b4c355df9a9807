// SPDX-License-Identifier: MIT
#pragma once
// Result<T>: the value of a step, or the Error that ended it. Every fallible function of the
// toolkit returns one, and a caller that drops it gets a warning from every compiler: the type is
// [[nodiscard]] itself.
//
// One implementation on every compiler and standard library (g++, clang, mingw-w64, the fuzz
// build), shaped like std::expected<T, Error> so that code reads the same:
//
//   ibt::Result<int> parse(std::string_view text);
//
//   auto n = parse(text);
//   if (!n) return ibt::Failure(std::move(n).error());  // or: IBT_TRY(step());
//   use(*n);

#include <type_traits>
#include <utility>
#include <variant>

#include "ibt/error.h"

namespace ibt {

/// Wraps an Error so that it converts into any Result.
struct Failure {
  explicit Failure(Error e) : error(std::move(e)) {}
  Error error;
};

template <class T>
class [[nodiscard]] Result {
 public:
  using value_type = T;

  /// The value, from anything T can be made of (a derived pointer, a narrower integer, ...).
  template <class U = T, std::enable_if_t<std::is_constructible_v<T, U&&> &&
                                              !std::is_same_v<std::remove_cvref_t<U>, Result> &&
                                              !std::is_same_v<std::remove_cvref_t<U>, Failure>,
                                          int> = 0>
  Result(U&& value) : v_(std::in_place_index<0>, std::forward<U>(value)) {}
  Result(Failure f) : v_(std::in_place_index<1>, std::move(f.error)) {}

  [[nodiscard]] bool has_value() const { return v_.index() == 0; }
  explicit operator bool() const { return has_value(); }

  T& value() & { return *std::get_if<0>(&v_); }
  [[nodiscard]] const T& value() const& { return *std::get_if<0>(&v_); }
  T&& value() && { return std::move(*std::get_if<0>(&v_)); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T&& operator*() && { return std::move(*this).value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

  Error& error() & { return *std::get_if<1>(&v_); }
  [[nodiscard]] const Error& error() const& { return *std::get_if<1>(&v_); }
  Error&& error() && { return std::move(*std::get_if<1>(&v_)); }

 private:
  std::variant<T, Error> v_;
};

template <>
class [[nodiscard]] Result<void> {
 public:
  using value_type = void;

  Result() = default;
  Result(Failure f) : error_(std::move(f.error)), failed_(true) {}

  [[nodiscard]] bool has_value() const { return !failed_; }
  explicit operator bool() const { return has_value(); }
  void value() const {}

  Error& error() & { return error_; }
  [[nodiscard]] const Error& error() const& { return error_; }
  Error&& error() && { return std::move(error_); }

 private:
  Error error_{};
  bool failed_ = false;
};

/// Returns the error of a failed Result from the enclosing function, unchanged.
#define IBT_TRY(expr)                                            \
  do {                                                           \
    auto ibt_try_result_ = (expr);                               \
    if (!ibt_try_result_) {                                      \
      return ::ibt::Failure(std::move(ibt_try_result_).error()); \
    }                                                            \
  } while (false)

}  // namespace ibt
