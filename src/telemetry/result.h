// SPDX-License-Identifier: MIT
#pragma once
// Result<T>: a value or the Error that ended the step. std::expected where the standard library
// has it; a small stand-in with the same members otherwise (clang 14 with libstdc++ 12 lacks
// <expected>, and the fuzz targets are built with clang).

#include <utility>
#include <variant>

#include "telemetry/error.h"

#if __has_include(<expected>)
#include <expected>
#endif

namespace telemetry {

#if defined(__cpp_lib_expected)
template <class T>
using Result = std::expected<T, Error>;
using Failure = std::unexpected<Error>;
#else
/// Wraps an Error so that it converts into any Result.
struct Failure {
  explicit Failure(Error e) : error(std::move(e)) {}
  Error error;
};

template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : v_(std::in_place_index<0>, std::move(value)) {}
  Result(Failure f) : v_(std::in_place_index<1>, std::move(f.error)) {}
  bool has_value() const { return v_.index() == 0; }
  explicit operator bool() const { return has_value(); }
  T& value() & { return std::get<0>(v_); }
  const T& value() const& { return std::get<0>(v_); }
  T&& value() && { return std::get<0>(std::move(v_)); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T&& operator*() && { return std::move(*this).value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  Error& error() & { return std::get<1>(v_); }
  const Error& error() const& { return std::get<1>(v_); }
  Error&& error() && { return std::get<1>(std::move(v_)); }

 private:
  std::variant<T, Error> v_;
};

template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(Failure f) : error_(std::move(f.error)), failed_(true) {}
  bool has_value() const { return !failed_; }
  explicit operator bool() const { return has_value(); }
  void value() const {}
  const Error& error() const& { return error_; }
  Error&& error() && { return std::move(error_); }

 private:
  Error error_{};
  bool failed_ = false;
};
#endif

/// Returns the error of a failed Result from the enclosing function, unchanged.
#define IBT_TRY(expr)                                                  \
  do {                                                                 \
    auto ibt_try_result_ = (expr);                                     \
    if (!ibt_try_result_) {                                            \
      return ::telemetry::Failure(std::move(ibt_try_result_).error()); \
    }                                                                  \
  } while (false)

}  // namespace telemetry
