// SPDX-License-Identifier: MIT
#pragma once
// The session document: the session object, one lap object per valid lap, the track outline.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "sesscan/braking_zones.h"
#include "sesscan/lap_samples.h"
#include "sesscan/lap_summary.h"
#include "sesscan/track_outline.h"
#include "telemetry/json.h"
#include "telemetry/lap_spans.h"
#include "telemetry/session_info.h"

namespace sesscan {

/// The lap object of one valid span.
telemetry::JsonValue lap_object(const telemetry::LapSpan& span, std::vector<SampleRow> rows,
                                const std::vector<BrakingZone>& zones, const LapSummary& summary,
                                std::span<const std::uint32_t> sector_times);

/// The top-level object: laps (moved in), session, and track_outline when there is one.
telemetry::JsonValue build_session_document(const telemetry::SessionMeta& meta,
                                            telemetry::JsonValue laps, std::uint64_t total_laps,
                                            std::optional<std::uint32_t> best_lap_time_ms,
                                            const std::optional<TrackOutline>& outline);

}  // namespace sesscan
