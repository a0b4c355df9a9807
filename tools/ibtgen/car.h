// SPDX-License-Identifier: MIT
#pragma once
// Cars: the performance figures the driving model needs, and the gearbox derived from them.

#include <cstdint>
#include <string>
#include <vector>

namespace ibtgen {

struct CarModel {
  std::string name;
  int id = 0;
  double power_to_mass = 0.0;  // W/kg at the wheels
  double traction = 0.0;       // largest forward acceleration the tyres give, m/s^2
  double drag = 0.0;           // aerodynamic deceleration per (m/s)^2
  double rolling = 0.0;        // rolling resistance, m/s^2
  double grip = 0.0;           // lateral acceleration without downforce, m/s^2
  double downforce = 0.0;      // extra lateral grip per (m/s)^2
  double brake = 0.0;          // deceleration at full pedal without downforce, m/s^2
  double brake_downforce = 0.0;
  int gears = 6;
  double redline = 0.0;         // rpm
  double idle = 0.0;            // rpm
  double first_gear_top = 0.0;  // m/s at the redline in first gear
  bool drs = false;
  double wheelbase = 0.0;        // m
  double steering_ratio = 0.0;   // steering-wheel angle per road-wheel angle
  double fuel_per_second = 0.0;  // litres per second at full throttle and the redline

  /// Top speed on a level straight.
  double top_speed() const;
  /// Drive acceleration available at full throttle (before drag).
  double drive_accel(double v) const;
  /// Deceleration by drag and rolling resistance.
  double resistance(double v) const { return rolling + drag * v * v; }
  /// Deceleration at full pedal (before drag).
  double brake_accel(double v) const { return brake + brake_downforce * v * v; }
  /// Lateral acceleration the car can hold at speed v.
  double lateral_grip(double v) const { return grip + downforce * v * v; }
  /// Engine revolutions per minute for each m/s of speed, per gear (index 1 to gears).
  std::vector<double> gear_rpm_per_speed() const;
};

/// Every car the generator knows; the driver's car and the other entries are drawn from it.
const std::vector<CarModel>& car_catalogue();

}  // namespace ibtgen
