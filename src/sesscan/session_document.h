// SPDX-License-Identifier: MIT
#pragma once
// The session document, made in this one place from the analyses' plain results: the lap objects
// (samples, braking zones, summary, sector times), the session object and the track outline.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ibt/json.h"
#include "ibt/session_info.h"
#include "sesscan/braking_zones.h"
#include "sesscan/lap_summary.h"
#include "sesscan/session_scan.h"
#include "sesscan/track_outline.h"

namespace sesscan {

/// The lap object of one valid lap (its rows are moved in).
ibt::JsonValue lap_object(LapAnalysis lap);

/// The `braking_zones` array of a lap.
ibt::JsonValue braking_zones_json(const std::vector<BrakingZone>& zones);

/// The `summary` object of a lap: one member per field, non-finite values as null.
ibt::JsonValue summary_json(const LapSummary& summary);

/// The `track_outline` object: bounds, points, trackConfig (string or null) and trackId.
ibt::JsonValue track_outline_json(const TrackOutline& outline);

/// The top-level object: laps (moved in), session, and track_outline when there is one.
ibt::JsonValue build_session_document(const ibt::SessionMeta& meta, std::vector<LapAnalysis> laps,
                                      std::uint64_t total_laps,
                                      std::optional<std::uint32_t> best_lap_time_ms,
                                      const std::optional<TrackOutline>& outline);

}  // namespace sesscan
