// SPDX-License-Identifier: MIT
#pragma once
// IBT_ASSERT: checks of how a caller uses an interface (nesting of the JSON writer, room claimed
// for appended text), which a correct program never fails. They are compiled in debug builds and
// wherever IBT_ASSERTIONS is defined (the sanitizer builds define it, although they are optimised
// with NDEBUG), and cost nothing elsewhere. A failed check names itself on standard error and
// aborts the process.

namespace ibt::detail {

#if !defined(NDEBUG) || defined(IBT_ASSERTIONS)
inline constexpr bool kAssertionsOn = true;
#else
inline constexpr bool kAssertionsOn = false;
#endif

/// Prints "file:line: check failed: condition (what)" to standard error and aborts.
[[noreturn]] void assertion_failed(const char* file, int line, const char* condition,
                                   const char* what);

}  // namespace ibt::detail

#define IBT_ASSERT(condition, what)                                            \
  do {                                                                         \
    if (::ibt::detail::kAssertionsOn && !(condition)) {                        \
      ::ibt::detail::assertion_failed(__FILE__, __LINE__, #condition, (what)); \
    }                                                                          \
  } while (false)
