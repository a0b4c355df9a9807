// SPDX-License-Identifier: MIT
#pragma once
// The driving model. A run is laid out along the distance D driven from the pit box: lap 0 runs
// from the box to the line, lap 1 is the out-lap that leaves the pit lane, the flying laps
// follow, and the last lap either ends back in the box (an in-lap) or is cut off by the end of
// the recording. A target-speed profile over D (corner speeds from the grip, braking and
// acceleration limits, pit-lane speed limit) is followed by a driver with limited pedal speed,
// one record per 1/60 s.

#include <cstdint>
#include <vector>

#include "car.h"
#include "ibt/ibt_layout.h"
#include "rng.h"
#include "track.h"

namespace ibtgen {

constexpr double kRecordRate = ibt::kRecordsPerSecond;  // records per second
constexpr double kDt = ibt::kRecordInterval;            // seconds per record

/// Everything fixed for one recording besides the plan: the place, the car and the conditions.
struct World {
  std::uint64_t seed = 0;
  Track track;
  CarModel car;
  double skill = 1.0;        // fraction of the car's grip the driver uses on a good lap
  double consistency = 0.0;  // lap-to-lap spread of that fraction
  double air_temp = 20.0;    // C
  double track_temp = 30.0;  // C
  int traction_control = 0;  // the driver's traction-control setting
  bool gps = false;
  double origin_lat = 0.0, origin_lon = 0.0;  // degrees at the track's origin
  double session_offset = 0.0;                // SessionTime of the first record
};

World make_world(std::uint64_t seed, bool gps, double session_offset);

/// How the driver takes one lap.
struct LapStyle {
  double pace = 1.0;                 // fraction of the grip used
  double throttle = 1.0;             // largest throttle
  double shift = 0.97;               // upshift point as a fraction of the redline
  std::vector<double> corner_grip;   // per corner, multiplies pace
  std::vector<double> brake_peak;    // per corner, pedal used for the braking into it
  std::vector<double> abs_tendency;  // per corner, how readily the wheels lock
  std::vector<double> kerb;          // per corner, height of the kerb strike at the apex (0: none)
  bool drs = false;                  // DRS may be used on this lap
};

struct TripPlan {
  int final_lap = 0;             // lap number of the last (partial) lap
  bool in_lap = false;           // the last lap ends in the box
  double end_distance = 0.0;     // D where the car stops in the box, or where the recording ends
  double start_wait = 0.0;       // seconds in the box before driving off
  double end_wait = 0.0;         // seconds in the box after the in-lap (lap-count runs)
  std::int64_t records = -1;     // a fixed record count (minute runs), -1 when set by end_distance
  std::vector<LapStyle> styles;  // one per lap, up to one lap past the final one
};

/// A plan for a number of flying laps; the record count follows from a dry run.
TripPlan plan_laps(const World& world, int flying_laps, bool in_lap);
/// A plan for a fixed duration; with in_lap the driver pits so as to be back in the box in time.
TripPlan plan_minutes(const World& world, std::int64_t records, bool in_lap);

/// Target speed over the distance driven.
class SpeedProfile {
 public:
  SpeedProfile(const World& world, const TripPlan& plan);
  double at(double distance) const;

 private:
  double step_ = 1.0;
  std::vector<double> speed_;
  bool stops_ = false;
};

/// The values of one record.
struct Sample {
  std::int64_t index = 0;
  double session_time = 0.0;
  int lap = 0;
  double lap_dist = 0.0;
  float lap_dist_pct = 0.0f;
  double speed = 0.0, rpm = 0.0, throttle = 0.0, brake = 0.0, clutch = 0.0;
  int gear = 0;
  double steering = 0.0, lat_accel = 0.0, long_accel = 0.0, vert_accel = 0.0;
  double yaw_rate = 0.0;
  float yaw = 0.0f;
  double pitch = 0.0, roll = 0.0;
  bool abs_active = false;
  bool on_pit_road = false;
  int traction_control = 0;
  int drs = 0;
  double fuel = 0.0;
  double tyre_temp[4] = {0, 0, 0, 0};  // LF, RF, LR, RR
  double tyre_wear[4] = {1, 1, 1, 1};
  double lat = 0.0, lon = 0.0;
};

class Simulator {
 public:
  Simulator(const World& world, const TripPlan& plan);
  /// Computes the next record.
  void next(Sample& out);
  /// Lap-count runs: the recording is complete (the last record has been produced).
  bool done() const;
  /// The record index at which the car stopped in the box after the in-lap, or -1.
  std::int64_t stop_record() const { return stop_record_; }

 private:
  enum class Phase { Waiting, Driving, Stopped };

  /// Progress along the distance driven from the box.
  struct Motion {
    double distance = 0.0;  // m
    double speed = 0.0;     // m/s
    double accel = 0.0;     // m/s^2 along the path
  };
  /// The previous record's heading, for the yaw rate and the steering.
  struct Heading {
    double value = 0.0;  // true heading of the previous record
    double jitter = 0.0;
    bool known = false;
    double steer_kappa = 0.0;  // curvature the steering last followed
  };
  /// Driving away from the box.
  struct Launch {
    std::int64_t record = 0;
    double time = 0.0;
    double clutch_release = 1.0;  // seconds to let the clutch out
    double rpm = 0.0;
  };
  struct Gearbox {
    int gear = 0;
    double last_shift = -10.0;
    double shift_clutch = 0.0;  // clutch left from the last shift
  };
  struct Drs {
    int zone = -1;  // the zone the car is in, -1 outside all
    double enter = 0.0, react = 0.4;
    bool open = false, spent = false;
  };
  /// Tyres and fuel, which change with what the car does.
  struct Consumables {
    double fuel = 0.0;
    double temp[4] = {0, 0, 0, 0};
    double wear[4] = {1, 1, 1, 1};
    double wear_rate = 0.0;
  };
  /// Where the car is at the end of this record's step.
  struct Pose {
    int lap = 0;
    double s = 0.0;
    bool pit = false;
    const LapStyle* style = nullptr;
    double omega = 0.0;  // yaw rate of the path
  };
  struct Pedals {
    double throttle = 0.0, brake = 0.0;
  };
  struct Engine {
    double clutch = 0.0, rpm = 0.0;
  };

  bool on_pit_road(int lap, double s) const;
  void advance(double time);
  Pose place(double prev_distance, std::uint64_t idx, Sample& out);
  Pedals press_pedals(double time, std::uint64_t idx, double lateral) const;
  Engine run_engine(double time, std::uint64_t idx, const Pose& pose, const Pedals& pedals);
  void update_gear(double t, double rpm_fraction, double throttle, double brake);
  bool abs_active(double brake, const LapStyle& style, const Segment& seg);
  int drs_state(double time, const Pose& pose, double brake);
  double vertical_accel(double time, std::uint64_t idx, const Pose& pose, const Segment& seg) const;
  void wear(double lateral, const Pedals& pedals, double rpm);
  void gps_fix(double time, const Pose& pose, Sample& out) const;

  const World& w_;
  const TripPlan& plan_;
  SpeedProfile profile_;
  std::vector<double> rpm_per_speed_;
  Rng rng_;
  std::uint64_t noise_key_;
  Phase phase_ = Phase::Waiting;
  std::int64_t index_ = 0;
  std::int64_t stop_record_ = -1;
  std::int64_t gps_fix_record_ = 0;
  double brake_hold_ = 0.35;  // pedal held while stopped in the box
  Motion motion_;
  Heading heading_;
  Launch launch_;
  Gearbox gearbox_;
  Drs drs_;
  Consumables consumables_;
  int abs_burst_ = 0;  // records of ABS still to come in this burst
};

}  // namespace ibtgen
