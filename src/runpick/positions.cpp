// SPDX-License-Identifier: MIT
#include "runpick/positions.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "ibt/ibt_layout.h"
#include "telemetry/numeric.h"

namespace runpick {

// The bounds start at the largest and lowest doubles, so the first point sets all four; a NaN
// coordinate fails every comparison and leaves the bounds unchanged, but is still stored as a
// point.
void LapPath::advance(double yaw, double yaw_rate, double speed) {
  reckoning.advance(yaw, yaw_rate, speed);
  const double x = reckoning.x();
  const double y = reckoning.y();
  points.push_back(PathPoint{x, y});
  if (x < min_x) min_x = x;
  if (x > max_x) max_x = x;
  if (y < min_y) min_y = y;
  if (y > max_y) max_y = y;
}

// has_gps is set even when a NaN coordinate moved no bound, so the bounds can still hold their
// starting extremes while has_gps is true.
void GpsBounds::add(double lat, double lon) {
  if (lat < min_lat) min_lat = lat;
  if (lat > max_lat) max_lat = lat;
  if (lon < min_lon) min_lon = lon;
  if (lon > max_lon) max_lon = lon;
  has_gps = true;
}

namespace {

// printf-style text of any length: a bound that was never set is about 1.8e308 and prints with
// more than 300 digits.
[[gnu::format(printf, 1, 2)]] std::string printf_text(const char* format, ...) {
  // Two passes: vsnprintf with a null buffer measures the length, then the copied list writes the
  // text, because the measuring call uses up the first list.
  std::va_list args;
  va_start(args, format);
  std::va_list again;
  va_copy(again, args);
  const int size = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  // One extra byte for the terminator vsnprintf writes, removed again by pop_back; a negative size
  // gives an empty string.
  std::string text(static_cast<std::size_t>(size < 0 ? 0 : size) + 1, '\0');
  std::vsnprintf(text.data(), text.size(), format, again);
  va_end(again);
  text.pop_back();
  return text;
}

}  // namespace

std::optional<TrackSize> normalise_positions(const LapPath& path, std::span<SampleRow> rows) {
  const double width = path.max_x - path.min_x;
  const double height = path.max_y - path.min_y;
  // The larger extent; when one of them is NaN, the other.
  const double scale = std::fmax(width, height);
  // The negated test also rejects NaN: when both extents are NaN, fmax returns NaN and no
  // positions are set. Example: width 250 and height 120 give scale 250.
  if (!(scale > 1.0)) return std::nullopt;
  // Only as many rows as there are points are written.
  const std::size_t n = std::min(rows.size(), path.points.size());
  for (std::size_t i = 0; i < n; ++i) {
    const PathPoint& p = path.points[i];
    // A point 187.5 m past min_x with scale 250 gives 75; the longer side spans 0..100, and the
    // shorter side keeps its proportion.
    rows[i].x = ibt::round_to_i32((p.x - path.min_x) / scale * 100.0);
    rows[i].y = ibt::round_to_i32((p.y - path.min_y) / scale * 100.0);
    rows[i].present |= SampleRow::kPosition;
  }
  return TrackSize{width, height};
}

std::string position_lines(const std::optional<TrackSize>& size, const GpsBounds& gps) {
  std::string text;
  if (size) {
    // %.1f gives, for example, "track size 250.0m x 120.0m".
    text += printf_text("Dead reckoning: track size %.1fm x %.1fm\n", size->width, size->height);
  } else {
    text += "Warning: Could not calculate dead reckoning positions (scale too small)\n";
  }
  if (gps.has_gps) {
    text += printf_text("GPS bounds: lat %.6f to %.6f, lon %.6f to %.6f\n", gps.min_lat,
                        gps.max_lat, gps.min_lon, gps.max_lon);
  }
  return text;
}

}  // namespace runpick
