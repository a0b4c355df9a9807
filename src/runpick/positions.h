// SPDX-License-Identifier: MIT
#pragma once
// Positions of the lap's samples by dead reckoning (heading and speed integrated record by
// record, then scaled into 0..100), and the latitude/longitude bounds of its GPS records.

#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "runpick/lap_samples.h"
#include "telemetry/document_forms.h"

namespace runpick {

struct PathPoint {
  double x;
  double y;
};

/// The lap's path by dead reckoning, with the lap document's first heading.
struct LapPath {
  ibt::DeadReckoning reckoning{ibt::kLapPositionsFirstHeading};
  std::vector<PathPoint> points;  // metres  // one per record, in record order
  double min_x = std::numeric_limits<double>::max();
  double min_y = std::numeric_limits<double>::max();
  double max_x = std::numeric_limits<double>::lowest();
  double max_y = std::numeric_limits<double>::lowest();

  /// Integrates one record: the first record takes its heading from Yaw, every later one turns
  /// by its own YawRate over one interval. Appends the new point and widens the bounds.
  void advance(double yaw, double yaw_rate, double speed);
};

struct GpsBounds {
  double min_lat = std::numeric_limits<double>::max();
  double max_lat = std::numeric_limits<double>::lowest();
  double min_lon = std::numeric_limits<double>::max();
  double max_lon = std::numeric_limits<double>::lowest();
  bool has_gps = false;

  /// Takes one GPS record into account (a NaN coordinate changes no bound).
  void add(double lat, double lon);
};

/// The extent of a lap's path, in metres.
struct TrackSize {
  double width = 0.0;
  double height = 0.0;
};

/// Scales the path into 0..100 on its longer side and stores the integer coordinates in the rows
/// (row i gets point i). Returns the path's extent, or nothing (and no positions) when the path
/// is no longer than 1 m.
std::optional<TrackSize> normalise_positions(const LapPath& path, std::span<SampleRow> rows);

/// The console lines of the positions: the track size or the warning, then the GPS bounds when
/// there were GPS records.
std::string position_lines(const std::optional<TrackSize>& size, const GpsBounds& gps);

}  // namespace runpick
