// SPDX-License-Identifier: MIT
#pragma once
// Sector times of one lap: the time between the first samples at or past consecutive sector
// boundaries of the track, the last sector running to the lap's last sample.

#include <cstdint>
#include <span>
#include <vector>

#include "sesscan/sample_fields.h"

namespace sesscan {

/// boundaries: the sector start positions as lap fractions, ascending; the first one is the
/// lap's start and is never searched for. Returns milliseconds in lap order: empty for a lap
/// without samples or with fewer than 2 boundaries, otherwise 1 to boundaries.size() entries.
std::vector<std::uint32_t> compute_sector_times(std::span<const RecordValues> samples,
                                                std::span<const float> boundaries);

}  // namespace sesscan
