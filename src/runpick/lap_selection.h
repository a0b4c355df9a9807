// SPDX-License-Identifier: MIT
#pragma once
// Finding the requested lap among the laps of a recording, and the messages around the choice.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "ibt/ibt_file.h"
#include "ibt/lap_spans.h"
#include "ibt/result.h"
#include "runpick/lap_samples.h"

namespace runpick {

/// The lap boundary pass over all records from the reader's position (record 0); the lap still
/// running when the recording ends never becomes a span.
ibt::Result<std::vector<ibt::LapSpan>> detect_laps(ibt::IbtFile& file,
                                                   const SampleChannels& channels);

/// The first valid span with the requested number, or nullptr.
const ibt::LapSpan* select_lap(std::span<const ibt::LapSpan> spans, std::int32_t requested);

/// The not-found line followed by one line per valid span ("  Lap 2: 90.500s").
std::string available_laps_text(std::span<const ibt::LapSpan> spans, std::int32_t requested);

/// "Extracting Lap {n}: {ms}ms ({records} samples)".
std::string extraction_line(const ibt::LapSpan& span);

}  // namespace runpick
