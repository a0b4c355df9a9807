// SPDX-License-Identifier: MIT
#pragma once
// The session's analyses, made as the one pass over the records hands over each valid lap: its
// sample rows, braking zones, summary and sector times; the fastest lap's outline inputs are kept
// for the track outline. Plain results: the document is made of them in session_document.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "ibt/ibt_file.h"
#include "ibt/lap_spans.h"
#include "ibt/result.h"
#include "sesscan/braking_zones.h"
#include "sesscan/lap_samples.h"
#include "sesscan/lap_summary.h"
#include "sesscan/track_outline.h"

namespace sesscan {

/// What the analyses found in one valid lap.
struct LapAnalysis {
  ibt::LapSpan span;
  std::vector<SampleRow> rows;  // one per record
  std::vector<BrakingZone> zones;
  LapSummary summary;
  std::vector<std::uint32_t> sector_times;
};

struct SessionScan {
  std::uint64_t lap_count = 0;    // every span, valid or not
  std::uint64_t valid_count = 0;  // laps of more than 10 s and less than 600 s
  std::vector<LapAnalysis> laps;  // one per valid lap, in file order
  /// The smallest lap time of the valid laps; the first lap that reached it gave the outline.
  std::optional<std::uint32_t> best_lap_time_ms;
  std::vector<OutlineInput> best_lap_outline;
};

/// Reads every record once. sector_boundaries are the session's sector starts. max_kept_records
/// bounds the records of the running lap held in memory (a longer valid lap is read again).
ibt::Result<SessionScan> scan_session(ibt::IbtFile& file, const SampleChannels& channels,
                                      std::span<const float> sector_boundaries,
                                      std::uint64_t max_kept_records = ibt::kMaxKeptRecords);

}  // namespace sesscan
