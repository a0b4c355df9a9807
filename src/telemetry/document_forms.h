// SPDX-License-Identifier: MIT
#pragma once
// Where the session document (sesscan) and the lap document (runpick) differ on purpose. Each
// difference is part of its document's format, which readers of the documents compare byte for
// byte: the two forms must never be made one.
//
// - A record's time since its lap's start ("ts"): rounded in the session document, truncated in
//   the lap document (below).
// - The first heading of a lap's path: turned by its own YawRate for the session document's track
//   outline, Yaw as it stands for the lap document's positions (below).
// - The scales of the sample members: each tool's field table (sesscan/sample_fields.h,
//   runpick/sample_fields.h) states its document's scale for every member; the same channel
//   may have another scale in the other document.

#include <cstdint>

#include "telemetry/dead_reckoning.h"
#include "telemetry/numeric.h"

namespace ibt {

/// The session document's "ts": milliseconds from start_time to session_time (seconds), rounded
/// half away from zero, saturated to 32 bits.
inline std::uint32_t session_document_time_ms(double session_time, double start_time) {
  return saturate_u32(round_half_away((session_time - start_time) * 1000.0));
}

/// The lap document's "ts": milliseconds from start_time to session_time (seconds), truncated,
/// saturated to 32 bits.
inline std::uint32_t lap_document_time_ms(double session_time, double start_time) {
  return saturate_u32((session_time - start_time) * 1000.0);
}

/// The first heading of the session document's track outline.
inline constexpr FirstHeading kTrackOutlineFirstHeading = FirstHeading::YawTurned;
/// The first heading of the lap document's positions.
inline constexpr FirstHeading kLapPositionsFirstHeading = FirstHeading::Yaw;

}  // namespace ibt
