// SPDX-License-Identifier: MIT
#pragma once
// A lap's path by dead reckoning: the heading follows Yaw and YawRate, the position advances by
// Speed over one record interval, record by record. Both documents draw a lap this way (the
// session document's track outline, the lap document's positions); they differ only in how the
// first record sets out, which each names with FirstHeading. The sine and cosine are the
// project's own (telemetry/trig.h), so that every build draws the same path.
//
//   ibt::DeadReckoning path(ibt::FirstHeading::Yaw);
//   for (const Record& r : lap) {
//     path.advance(r.yaw, r.yaw_rate, r.speed);
//     use(path.x(), path.y());
//   }

#include <cstdint>

#include "ibt/ibt_layout.h"
#include "telemetry/trig.h"

namespace ibt {

/// The heading of the first record of a path.
enum class FirstHeading : std::uint8_t {
  /// Its Yaw, turned by its own YawRate over one interval, as every later record turns.
  YawTurned,
  /// Its Yaw as it stands; the turning starts with the second record.
  Yaw,
};

class DeadReckoning {
 public:
  explicit DeadReckoning(FirstHeading first_heading) : first_heading_(first_heading) {}

  /// One record: turns the heading (radians) and moves the position (metres) by one interval.
  void advance(double yaw, double yaw_rate, double speed) {
    const bool turn = !first_ || first_heading_ == FirstHeading::YawTurned;
    if (first_) heading_ = yaw;
    first_ = false;
    if (turn) heading_ = heading_ + yaw_rate * kRecordInterval;
    const double step = speed * kRecordInterval;
    x_ = x_ + cos_rounded(heading_) * step;
    y_ = y_ + sin_rounded(heading_) * step;
  }

  [[nodiscard]] double x() const { return x_; }
  [[nodiscard]] double y() const { return y_; }

 private:
  FirstHeading first_heading_;
  bool first_ = true;
  double heading_ = 0.0;
  double x_ = 0.0;
  double y_ = 0.0;
};

}  // namespace ibt
