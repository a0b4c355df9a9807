// SPDX-License-Identifier: MIT
#pragma once
// The track outline: the best lap's path by dead reckoning (heading from yaw and yaw rate,
// position advanced by speed at an assumed 60 records per second), scaled into the unit square
// and thinned out to about 800 points.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace sesscan {

/// The four channel values of one record of the best lap.
struct OutlineInput {
  float speed = 0.0f;
  float lap_dist_pct = 0.0f;
  float yaw_rate = 0.0f;
  float yaw = 0.0f;
};

struct OutlinePoint {
  double x = 0.0;
  double y = 0.0;
  float distPct = 0.0f;
};

struct OutlineBounds {
  double minX = 0.0;
  double minY = 0.0;
  double maxX = 0.0;
  double maxY = 0.0;
  double width = 0.0;
  double height = 0.0;
};

struct TrackOutline {
  std::vector<OutlinePoint> points;  // in lap order
  std::optional<std::string> trackConfig;
  OutlineBounds bounds;
  std::int32_t trackId = 0;
};

/// Nothing for fewer than 100 records or a path narrower than 1.0 in either direction.
/// An empty track_config gives no trackConfig.
std::optional<TrackOutline> build_track_outline(std::span<const OutlineInput> records,
                                                std::int32_t track_id,
                                                const std::string& track_config);

}  // namespace sesscan
