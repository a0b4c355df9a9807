// SPDX-License-Identifier: MIT
#pragma once
// One pass over a session's records: the lap boundaries, and for each valid lap, as soon as its
// span closes, its sample rows, braking zones, summary and sector times; the fastest lap's
// outline inputs are kept for the track outline.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "sesscan/lap_samples.h"
#include "sesscan/track_outline.h"
#include "telemetry/ibt_file.h"
#include "telemetry/json.h"
#include "telemetry/result.h"

namespace sesscan {

/// What the console reports of one valid lap.
struct LapReport {
  std::int32_t lap_number = 0;
  std::uint32_t lap_time_ms = 0;
  std::uint64_t sample_count = 0;
  std::size_t braking_zone_count = 0;
  std::size_t sector_count = 0;
};

struct SessionScan {
  std::uint64_t lap_count = 0;    // every span, valid or not
  std::uint64_t valid_count = 0;  // laps of more than 10 s and less than 600 s
  telemetry::JsonValue laps = telemetry::JsonValue::array();  // one lap object per valid lap
  std::vector<LapReport> reports;                             // one per valid lap, in file order
  /// The smallest lap time of the valid laps; the first lap that reached it gave the outline.
  std::optional<std::uint32_t> best_lap_time_ms;
  std::vector<OutlineInput> best_lap_outline;
};

/// Reads every record once, from record 0. sector_boundaries are the session's sector starts.
telemetry::Result<SessionScan> scan_session(telemetry::IbtFile& file,
                                            const SampleChannels& channels,
                                            std::span<const float> sector_boundaries);

}  // namespace sesscan
