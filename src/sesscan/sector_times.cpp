// SPDX-License-Identifier: MIT
#include "sesscan/sector_times.h"

#include <cstddef>

namespace sesscan {

std::vector<std::uint32_t> compute_sector_times(std::span<const RecordValues> samples,
                                                std::span<const float> boundaries) {
  std::vector<std::uint32_t> times;
  const std::size_t m = boundaries.size();
  if (samples.empty() || m < 2) return times;
  times.reserve(m);

  std::uint32_t mark = samples.front().time_ms;
  std::size_t k = 0;  // the last boundary passed
  float prev = samples.front().lap_dist_pct;
  for (const RecordValues& s : samples) {
    const float cur = s.lap_dist_pct;
    if (k + 1 < m) {
      const float b = boundaries[k + 1];
      // Just before the line, a boundary just after it is passed when the distance wraps.
      const bool passed = (prev > 0.9f && b < 0.1f) ? cur < 0.1f : (prev < b && b <= cur);
      if (passed) {
        times.push_back(s.time_ms - mark);
        mark = s.time_ms;
        ++k;
      }
    }
    prev = cur;
  }
  times.push_back(samples.back().time_ms - mark);
  return times;
}

}  // namespace sesscan
