// SPDX-License-Identifier: MIT
#pragma once
// Sine and cosine that give the same bits on every build.
//
// The C libraries of the platforms the tools are built for (the Linux one, the Windows one, the
// WebAssembly one) disagree in the last bit of std::sin and std::cos for some arguments, and a lap
// drawn by dead reckoning adds up thousands of them: the track outline of the same recording then
// differs between builds. These functions return the correctly rounded result (the double nearest
// the exact sine or cosine) for every finite argument, bar hard cases too rare to meet, computed
// with plain double operations only: every build that rounds to nearest without contracting
// multiply-adds gives the same bits, and they equal the Linux C library's wherever that is
// correctly rounded, which keeps the documents it has always written.
//
//   const double x = ibt::cos_rounded(heading) * step;
//
// NaN and infinities give NaN; sin_rounded(-0.0) is -0.0. No allocation, no global state.

namespace ibt {

[[nodiscard]] double sin_rounded(double x);
[[nodiscard]] double cos_rounded(double x);

}  // namespace ibt
