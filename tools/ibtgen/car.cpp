// SPDX-License-Identifier: MIT
#include "car.h"

#include <algorithm>
#include <cmath>

namespace ibtgen {
namespace {

// Power gives acceleration power / (mass * speed); below this speed the tyres' traction limits
// it anyway, and the division stays finite.
constexpr double kMinPowerSpeed = 1.0;  // m/s
// The top speed is found by halving this bracket until it is exact to the last bit.
constexpr double kSlowestTop = 1.0, kFastestTop = 200.0;  // m/s
constexpr int kTopSpeedHalvings = 60;
// The top gear reaches the redline a little above the top speed, so that the car is not held at
// the limiter on a long straight.
constexpr double kTopGearMargin = 1.04;
// The gear ratios step geometrically from the first to the top gear along this power of the gear
// number: below 1, the steps between the upper gears are closer than between the lower ones.
constexpr double kGearSpacing = 0.85;

}  // namespace

double CarModel::drive_accel(double v) const {
  return std::min(traction, power_to_mass / std::max(v, kMinPowerSpeed));
}

double CarModel::top_speed() const {
  double lo = kSlowestTop, hi = kFastestTop;
  for (int i = 0; i < kTopSpeedHalvings; ++i) {
    const double mid = 0.5 * (lo + hi);
    (drive_accel(mid) > resistance(mid) ? lo : hi) = mid;
  }
  return lo;
}

std::vector<double> CarModel::gear_rpm_per_speed() const {
  std::vector<double> out(static_cast<std::size_t>(gears) + 1, 0.0);
  const double top = top_speed() * kTopGearMargin;
  for (int g = 1; g <= gears; ++g) {
    const double f = std::pow(static_cast<double>(g - 1) / (gears - 1), kGearSpacing);
    out[static_cast<std::size_t>(g)] =
        redline / (first_gear_top * std::pow(top / first_gear_top, f));
  }
  return out;
}

const std::vector<CarModel>& car_catalogue() {
  // name, id, W/kg, traction, drag, rolling, grip, downforce, brake, brake downforce, gears,
  // redline, idle, first-gear top, DRS, wheelbase, steering ratio, fuel per second
  static const std::vector<CarModel> cars = {
      {"Halden GT4 Clubsport", 23, 230, 8.5, 0.00048, 0.20, 12.5, 0.0006, 12.5, 0.0008, 6, 7600,
       1200, 23, false, 2.60, 14, 0.045},
      {"Corvane GT3 Evo", 31, 290, 9.5, 0.00050, 0.20, 13.0, 0.0013, 13.5, 0.0015, 6, 9000, 2400,
       26, false, 2.65, 13, 0.050},
      {"Meridian F3", 38, 330, 10.5, 0.00060, 0.15, 14.0, 0.0028, 14.0, 0.0030, 6, 8400, 3000, 24,
       false, 2.80, 11, 0.030},
      {"Voss Formula Pro", 44, 520, 12.0, 0.00075, 0.15, 15.0, 0.0040, 15.5, 0.0045, 8, 12000, 4500,
       28, true, 3.40, 10, 0.060},
      {"Astrel P2 Prototype", 52, 400, 11.0, 0.00062, 0.15, 14.5, 0.0030, 14.5, 0.0032, 6, 9600,
       3000, 25, false, 3.00, 12, 0.055},
      {"Pellucid Touring RS", 57, 210, 8.0, 0.00050, 0.25, 12.0, 0.0004, 12.0, 0.0005, 6, 7200,
       1200, 20, false, 2.65, 15, 0.040},
      {"Tamsin Cup 2", 63, 250, 9.0, 0.00052, 0.20, 12.8, 0.0009, 13.0, 0.0010, 6, 8500, 1500, 22,
       false, 2.50, 14, 0.045},
      {"Brixley Formula 2", 70, 430, 11.5, 0.00070, 0.15, 14.5, 0.0036, 15.0, 0.0040, 6, 10500,
       4000, 27, true, 3.10, 11, 0.050},
      {"Saros Hyper Prototype", 76, 460, 11.0, 0.00065, 0.15, 15.0, 0.0032, 15.0, 0.0035, 7, 9200,
       3500, 27, false, 3.10, 12, 0.070},
      {"Fenwick Roadster S", 81, 130, 6.5, 0.00055, 0.30, 10.5, 0.0, 10.5, 0.0, 5, 7000, 900, 16,
       false, 2.30, 15, 0.020},
  };
  return cars;
}

}  // namespace ibtgen
