// SPDX-License-Identifier: MIT
#pragma once
// Standard gravity as both documents divide by it: accelerations in m/s² over kGravity are the
// g of the lap summaries and of sesscan's braking zones.

namespace ibt {

/// In the 32-bit arithmetic of the summaries (a float divided by a float).
inline constexpr float kGravity = 9.81f;

}  // namespace ibt
