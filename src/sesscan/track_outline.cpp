// SPDX-License-Identifier: MIT
#include "sesscan/track_outline.h"

#include <cmath>
#include <cstddef>
#include <limits>
#include <utility>

#include "telemetry/document_forms.h"

namespace sesscan {

namespace {

// A best lap with fewer records than this gives no outline.
constexpr std::size_t kMinRecords = 100;
constexpr std::size_t kTargetPoints = 800;
constexpr double kMinExtent = 1.0;

}  // namespace

std::optional<TrackOutline> build_track_outline(std::span<const OutlineInput> records,
                                                std::int32_t track_id,
                                                const std::string& track_config) {
  const std::size_t n = records.size();
  if (n < kMinRecords) return std::nullopt;

  // Only every stride-th position is kept (unscaled at first); the bounds cover all of them.
  const std::size_t stride = n / kTargetPoints > 0 ? n / kTargetPoints : 1;
  TrackOutline outline;
  outline.points.reserve((n - 1) / stride + 1);

  // Every record advances the path, kept or not, so thinning does not change the shape.
  ibt::DeadReckoning path(ibt::kTrackOutlineFirstHeading);
  double min_x = std::numeric_limits<double>::max();
  double min_y = std::numeric_limits<double>::max();
  double max_x = -std::numeric_limits<double>::max();
  double max_y = -std::numeric_limits<double>::max();
  for (std::size_t i = 0; i < n; ++i) {
    const OutlineInput& r = records[i];
    path.advance(r.yaw, r.yaw_rate, r.speed);
    const double x = path.x();
    const double y = path.y();
    if (i % stride == 0) outline.points.push_back(OutlinePoint{x, y, r.lap_dist_pct});
    // NaN fails every comparison, so it never becomes a bound.
    if (x < min_x) min_x = x;
    if (x > max_x) max_x = x;
    if (y < min_y) min_y = y;
    if (y > max_y) max_y = y;
  }

  const double width = max_x - min_x;
  const double height = max_y - min_y;
  // A NaN width or height fails this test and does not return here.
  if (width < kMinExtent || height < kMinExtent) return std::nullopt;
  // The larger extent; when one of them is NaN, the other one.
  const double scale = (std::isnan(width) || height > width) ? height : width;

  // Dividing by the larger extent maps that extent to exactly 1. For example, width 400 and height
  // 200 give a scale of 400, maxX 1.0 and maxY 0.5.
  for (OutlinePoint& p : outline.points) {
    p.x = (p.x - min_x) / scale;
    p.y = (p.y - min_y) / scale;
  }
  outline.bounds.minX = 0.0;
  outline.bounds.minY = 0.0;
  outline.bounds.maxX = width / scale;
  outline.bounds.maxY = height / scale;
  outline.bounds.width = width / scale;
  outline.bounds.height = height / scale;
  outline.trackId = track_id;
  if (!track_config.empty()) outline.trackConfig = track_config;
  return outline;
}

}  // namespace sesscan
