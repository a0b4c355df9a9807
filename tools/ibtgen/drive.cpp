// SPDX-License-Identifier: MIT
#include "drive.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace ibtgen {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kEarthRadius = 6371000.0;
constexpr double kScrub = 0.04;       // cornering drag per m/s^2 of lateral acceleration
constexpr double kPitAccel = 4.5;     // acceleration in the pit lane, m/s^2
constexpr double kLaunchAccel = 5.0;  // acceleration away from the box, m/s^2
constexpr double kPitDecel = 6.5;     // braking in the pit lane and into the box, m/s^2
// How fast the driver changes the acceleration, m/s^3: releasing the brake is quicker than
// squeezing the throttle, and braking comes on quickest.
constexpr double kThrottleJerk = 45.0;
constexpr double kBrakeReleaseJerk = 120.0;
constexpr double kBrakeJerk = 350.0;
constexpr std::int64_t kRevRecords = 30;         // records of rising revs before driving off
constexpr std::int64_t kStopClutchRecords = 36;  // records the clutch stays in after stopping
constexpr double kShiftClutchDecay = 0.45;       // share of the shift's clutch left per record

enum class LapKind { ToLine, OutLap, Flying, InLap };

LapKind lap_kind(const TripPlan& plan, int lap) {
  if (lap == 0) return LapKind::ToLine;
  if (lap == 1) return LapKind::OutLap;
  if (plan.in_lap && lap == plan.final_lap) return LapKind::InLap;
  return LapKind::Flying;
}

LapStyle make_style(const World& w, int lap, LapKind kind) {
  Rng rng(stream_key(w.seed, "lap", static_cast<std::uint64_t>(lap)));
  LapStyle st;
  const std::size_t n = w.track.corners().size();
  double peak_lo = 0.86, peak_hi = 0.99;
  switch (kind) {
    case LapKind::ToLine:
      st.pace = 0.8 * w.skill;
      st.throttle = 0.7;
      st.shift = 0.8;
      break;
    case LapKind::OutLap:
      st.pace = 0.9 * w.skill;
      st.throttle = 0.92;
      st.shift = 0.9;
      peak_lo = 0.7, peak_hi = 0.85;
      break;
    case LapKind::InLap:
      st.pace = 0.84 * w.skill;
      st.throttle = 0.62;
      st.shift = 0.72;
      peak_lo = 0.5, peak_hi = 0.7;
      break;
    case LapKind::Flying:
      st.pace = w.skill * (1.0 - std::abs(rng.gauss()) * w.consistency) * (lap == 2 ? 0.992 : 1.0);
      st.shift = rng.uniform(0.95, 0.985);
      st.drs = w.car.drs;
      break;
  }
  for (std::size_t c = 0; c < n; ++c) {
    st.corner_grip.push_back(std::min(1.01, 1.0 + 0.006 * rng.gauss()));
    st.brake_peak.push_back(rng.uniform(peak_lo, peak_hi));
    st.abs_tendency.push_back(rng.chance(0.45) ? rng.uniform(0.2, 1.0) : 0.0);
    st.kerb.push_back(rng.chance(0.5) ? rng.uniform(1.5, 5.0) : 0.0);
  }
  if (kind == LapKind::Flying && n > 0 && rng.chance(0.07)) {  // a mistake: locked up, ran wide
    const auto c = static_cast<std::size_t>(rng.range(0, static_cast<int>(n) - 1));
    st.corner_grip[c] *= 0.9;
    st.brake_peak[c] = 1.0;
    st.abs_tendency[c] = 1.5;
  }
  return st;
}

void fill_styles(const World& w, TripPlan& plan) {
  plan.styles.clear();
  for (int lap = 0; lap <= plan.final_lap + 1; ++lap)
    plan.styles.push_back(make_style(w, lap, lap_kind(plan, lap)));
}

/// Lap number and lap distance at distance D from the box.
std::pair<int, double> locate(const Track& t, double distance) {
  const double along = t.pit().box + distance;
  int lap = static_cast<int>(std::floor(along / t.length()));
  double s = along - lap * t.length();
  if (s >= t.length()) s = 0.0, ++lap;
  if (s < 0.0) s = 0.0;
  return {lap, s};
}

bool pit_road(const Track& t, const TripPlan& plan, int lap, double s) {
  const double u = t.straight_station(s);
  if (u < 0.0) return false;
  if (lap == 0) return true;
  if (lap == 1 && s < 0.5 * t.length()) return u <= t.pit().exit_end;
  if (plan.in_lap && lap == plan.final_lap && s > 0.5 * t.length()) return u >= t.pit().entry_begin;
  return false;
}

const LapStyle& style_of(const TripPlan& plan, int lap) {
  return plan.styles[static_cast<std::size_t>(
      std::clamp(lap, 0, static_cast<int>(plan.styles.size()) - 1))];
}

/// Share of the grip left for braking or driving while cornering.
double grip_left(double lateral, double grip) {
  const double r = lateral / grip;
  return std::sqrt(std::max(0.04, 1.0 - r * r));
}

double wrap_pi(double a) {
  double r = std::fmod(a + kPi, 2.0 * kPi);
  if (r < 0.0) r += 2.0 * kPi;
  return r - kPi;
}

/// The heading as a 32-bit float inside [-pi, pi).
float yaw_value(double heading) {
  float f = static_cast<float>(wrap_pi(heading));
  if (static_cast<double>(f) >= kPi) f = std::nextafter(static_cast<float>(kPi), 0.0f);
  if (static_cast<double>(f) < -kPi) f = std::nextafter(-static_cast<float>(kPi), 0.0f);
  return f;
}

std::int64_t run_until_stop(const World& w, const TripPlan& plan, std::int64_t limit) {
  Simulator sim(w, plan);
  Sample s;
  for (std::int64_t i = 0; i < limit && sim.stop_record() < 0; ++i) sim.next(s);
  return sim.stop_record();
}

}  // namespace

World make_world(std::uint64_t seed, bool gps, double session_offset) {
  World w;
  w.seed = seed;
  w.track = generate_track(seed);
  Rng rng(stream_key(seed, "world"));
  const std::vector<CarModel>& cars = car_catalogue();
  w.car = cars[static_cast<std::size_t>(rng.range(0, static_cast<int>(cars.size()) - 1))];
  w.skill = rng.uniform(0.94, 0.995);
  w.consistency = rng.uniform(0.002, 0.008);
  w.air_temp = rng.uniform(8.0, 34.0);
  w.track_temp = w.air_temp + rng.uniform(2.0, 22.0);
  w.traction_control = rng.range(1, 8);
  w.gps = gps;
  // Somewhere on land: Europe, North America, South America, Japan, Australia.
  constexpr double kRegions[][4] = {{38.0, 55.0, -4.0, 24.0},
                                    {30.0, 47.0, -120.0, -78.0},
                                    {-35.0, -20.0, -65.0, -45.0},
                                    {33.0, 38.0, 132.0, 141.0},
                                    {-38.0, -28.0, 116.0, 151.0}};
  const double* region = kRegions[rng.range(0, 4)];
  w.origin_lat = rng.uniform(region[0], region[1]);
  w.origin_lon = rng.uniform(region[2], region[3]);
  w.session_offset = session_offset;
  return w;
}

TripPlan plan_laps(const World& world, int flying_laps, bool in_lap) {
  Rng rng(stream_key(world.seed, "plan"));
  TripPlan plan;
  const double len = world.track.length();
  plan.final_lap = flying_laps + 2;
  plan.in_lap = in_lap;
  plan.start_wait = rng.uniform(3.0, 10.0);
  plan.end_wait = rng.uniform(3.0, 8.0);
  const double cut = rng.uniform(0.25, 0.8);
  plan.end_distance =
      in_lap ? plan.final_lap * len : plan.final_lap * len - world.track.pit().box + cut * len;
  fill_styles(world, plan);
  return plan;
}

TripPlan plan_minutes(const World& world, std::int64_t records, bool in_lap) {
  Rng rng(stream_key(world.seed, "plan"));
  TripPlan plan;
  const double len = world.track.length();
  plan.records = records;
  plan.start_wait = rng.uniform(3.0, 10.0);
  plan.end_wait = rng.uniform(3.0, 8.0);
  // Laps can be no shorter than the length at top speed: plan enough of them to fill the time.
  const double fastest_lap = len / world.car.top_speed();
  plan.final_lap =
      static_cast<int>(std::ceil(static_cast<double>(records) * kDt / fastest_lap)) + 3;
  plan.end_distance = plan.final_lap * len;
  fill_styles(world, plan);
  if (!in_lap) return plan;

  // Drive the whole time once to learn when each lap starts, then pit at the end of the latest
  // lap that leaves time to get back to the box.
  std::map<int, std::int64_t> lap_start;
  {
    Simulator sim(world, plan);
    Sample s;
    for (std::int64_t i = 0; i < records; ++i) {
      sim.next(s);
      lap_start.emplace(s.lap, i);
    }
  }
  const int last_started = lap_start.empty() ? 0 : lap_start.rbegin()->first;
  for (int lap = last_started; lap >= 2; --lap) {
    const std::int64_t begin = lap_start[lap];
    const std::int64_t lap_records =
        lap_start.count(lap + 1) ? lap_start[lap + 1] - begin : begin - lap_start[lap - 1];
    if (begin + lap_records * 13 / 10 + 600 > records - 180) continue;
    TripPlan pit = plan;
    pit.final_lap = lap;
    pit.in_lap = true;
    pit.end_distance = lap * len;
    fill_styles(world, pit);
    const std::int64_t stop = run_until_stop(world, pit, records);
    if (stop >= 0 && stop + 120 <= records) return pit;
  }
  return plan;  // no time for an in-lap: the last lap is cut off
}

SpeedProfile::SpeedProfile(const World& world, const TripPlan& plan) {
  const Track& t = world.track;
  const CarModel& car = world.car;
  stops_ = plan.in_lap;
  const double end = plan.in_lap ? plan.end_distance : plan.end_distance + t.length();
  const auto n = static_cast<std::size_t>(std::max(2.0, std::ceil(end) + 1.0));
  step_ = end / static_cast<double>(n - 1);
  const double top = car.top_speed();

  struct Point {
    double kappa;
    int corner, next_corner;
    bool pit;
    const LapStyle* style;
    int lap;
  };
  auto point = [&](std::size_t j) {
    const auto [lap, s] = locate(t, static_cast<double>(j) * step_);
    const Segment& g = t.segments()[static_cast<std::size_t>(t.segment_at(s))];
    return Point{std::abs(t.curvature_at(s)), g.corner, g.next_corner, pit_road(t, plan, lap, s),
                 &style_of(plan, lap),        lap};
  };
  auto grip = [&](const Point& p, double v) {
    const double f =
        p.style->pace *
        (p.corner >= 0 ? p.style->corner_grip[static_cast<std::size_t>(p.corner)] : 1.0);
    return car.lateral_grip(v) * f;
  };

  speed_.assign(n, 0.0);
  for (std::size_t j = 0; j < n; ++j) {
    const Point p = point(j);
    const double f =
        p.style->pace *
        (p.corner >= 0 ? p.style->corner_grip[static_cast<std::size_t>(p.corner)] : 1.0);
    double limit = top;
    if (p.kappa > car.downforce * f + 1e-9)
      limit = std::min(limit, std::sqrt(car.grip * f / (p.kappa - car.downforce * f)));
    if (p.pit) limit = std::min(limit, t.pit().speed_limit);
    speed_[j] = limit;
  }
  // Accelerating from the box, as hard as the car and the corners allow.
  speed_[0] = 0.0;
  for (std::size_t j = 0; j + 1 < n; ++j) {
    const Point p = point(j);
    const double v = speed_[j];
    const double lateral = v * v * p.kappa;
    double acc = p.style->throttle * car.drive_accel(v) * grip_left(lateral, grip(p, v)) -
                 car.resistance(v) - kScrub * lateral;
    if (p.pit) acc = std::min(acc, kPitAccel);
    if (p.lap == 0 && v < 12.0) acc = std::min(acc, kLaunchAccel);
    speed_[j + 1] = std::min(speed_[j + 1], std::sqrt(std::max(0.0, v * v + 2.0 * acc * step_)));
  }
  // Braking for what comes next.
  if (stops_) speed_[n - 1] = 0.0;
  for (std::size_t j = n - 1; j-- > 0;) {
    const Point p = point(j);
    const double v = speed_[j + 1];
    const double lateral = v * v * p.kappa;
    double dec = p.style->brake_peak[static_cast<std::size_t>(p.next_corner)] * car.brake_accel(v) *
                     grip_left(lateral, grip(p, v)) +
                 car.resistance(v) + kScrub * lateral;
    if (p.pit) dec = std::min(dec, kPitDecel);
    speed_[j] = std::min(speed_[j], std::sqrt(v * v + 2.0 * dec * step_));
  }
}

double SpeedProfile::at(double distance) const {
  if (distance <= 0.0) return speed_.front();
  const double pos = distance / step_;
  if (pos >= static_cast<double>(speed_.size() - 1)) return stops_ ? 0.0 : speed_.back();
  const auto i = static_cast<std::size_t>(pos);
  return speed_[i] + (speed_[i + 1] - speed_[i]) * (pos - static_cast<double>(i));
}

Simulator::Simulator(const World& world, const TripPlan& plan)
    : w_(world),
      plan_(plan),
      profile_(world, plan),
      rpm_per_speed_(world.car.gear_rpm_per_speed()),
      rng_(stream_key(world.seed, "drive")),
      noise_key_(stream_key(world.seed, "noise")) {
  launch_.record = std::llround(plan.start_wait * kRecordRate);
  gps_fix_record_ = std::llround(rng_.uniform(1.5, 4.5) * kRecordRate);
  launch_.rpm = w_.car.redline * rng_.uniform(0.45, 0.6);
  launch_.clutch_release = rng_.uniform(0.7, 1.3);
  brake_hold_ = rng_.uniform(0.3, 0.42);
  consumables_.wear_rate = rng_.uniform(0.7e-5, 1.5e-5);
  const double driving = plan.records > 0 ? static_cast<double>(plan.records) * kDt
                                          : plan.end_distance / (0.55 * w_.car.top_speed());
  consumables_.fuel = std::clamp(
      driving * w_.car.fuel_per_second * 0.5 * rng_.uniform(1.05, 1.25) + rng_.uniform(2.0, 6.0),
      5.0, 140.0);
  const double warm = rng_.uniform(15.0, 35.0);
  for (double& temp : consumables_.temp) temp = w_.track_temp + warm + rng_.uniform(-2.0, 2.0);
}

bool Simulator::on_pit_road(int lap, double s) const {
  return pit_road(w_.track, plan_, lap, s);
}

bool Simulator::done() const {
  if (plan_.records >= 0) return index_ >= plan_.records;
  if (plan_.in_lap) {
    return stop_record_ >= 0 && index_ > stop_record_ + std::llround(plan_.end_wait * kRecordRate);
  }
  return motion_.distance >= plan_.end_distance;
}

void Simulator::update_gear(double t, double rpm_fraction, double throttle, double brake) {
  const CarModel& car = w_.car;
  Gearbox& g = gearbox_;
  const double since = t - g.last_shift;
  const double lower =
      g.gear > 1
          ? motion_.speed * rpm_per_speed_[static_cast<std::size_t>(g.gear - 1)] / car.redline
          : 0.0;
  if (g.gear < car.gears &&
      rpm_fraction >= style_of(plan_, locate(w_.track, motion_.distance).first).shift &&
      throttle > 0.3 && since > 0.25) {
    ++g.gear;
    g.last_shift = t;
    g.shift_clutch = rng_.uniform(0.5, 1.0);
  } else if (g.gear > 1 && since > 0.16 && lower < 0.87 && (brake > 0.05 || rpm_fraction < 0.42)) {
    --g.gear;
    g.last_shift = t;
    g.shift_clutch = rng_.uniform(0.4, 0.9);
  }
}

// Motion along the track: the driver follows the target speed with limited pedal speed.
void Simulator::advance(double time) {
  const Track& t = w_.track;
  const CarModel& car = w_.car;
  if (phase_ == Phase::Waiting && index_ >= launch_.record) {
    phase_ = Phase::Driving;
    launch_.time = time;
    gearbox_.gear = 1;
  }
  if (phase_ != Phase::Driving) {
    motion_.speed = 0.0;
    motion_.accel = 0.0;
    return;
  }
  const auto [lap, s] = locate(t, motion_.distance);
  const LapStyle& style = style_of(plan_, lap);
  const double v = motion_.speed;
  const double kappa = std::abs(t.curvature_at(s));
  const double ahead = std::max(0.3, 0.12 * v);
  const double target = profile_.at(motion_.distance + ahead);
  const double lateral = v * v * kappa;
  const double a_min = -(car.brake_accel(v) + car.resistance(v));
  const double a_max =
      std::max(a_min, style.throttle * car.drive_accel(v) - car.resistance(v) - kScrub * lateral);
  const double wanted = std::clamp((target * target - v * v) / (2.0 * ahead), a_min, a_max);
  const double rise = motion_.accel < 0.0 ? kBrakeReleaseJerk : kThrottleJerk;
  double a = wanted > motion_.accel ? std::min(wanted, motion_.accel + rise * kDt)
                                    : std::max(wanted, motion_.accel - kBrakeJerk * kDt);
  if (v > 1.0) a += 0.12 * smooth_noise(noise_key_ ^ 11u, time * 3.0);
  double v_new = std::max(0.0, v + a * kDt);
  if (plan_.in_lap && lap == plan_.final_lap && motion_.distance > plan_.end_distance - 30.0 &&
      (v_new < 0.05 || motion_.distance >= plan_.end_distance)) {
    v_new = 0.0;
    phase_ = Phase::Stopped;
    stop_record_ = index_;
  }
  const double slope = on_pit_road(lap, s) ? t.pit_offset(s).second : 0.0;
  motion_.accel = (v_new - v) / kDt;
  motion_.speed = v_new;
  motion_.distance += v_new * kDt / std::sqrt(1.0 + slope * slope);
}

// Where the car is, and which way it points (the middle of this record's step).
Simulator::Pose Simulator::place(double prev_distance, std::uint64_t idx, Sample& out) {
  const Track& t = w_.track;
  Pose pose;
  std::tie(pose.lap, pose.s) = locate(t, motion_.distance);
  pose.pit = on_pit_road(pose.lap, pose.s);
  pose.style = &style_of(plan_, pose.lap);
  const auto [mid_lap, mid_s] = locate(t, 0.5 * (prev_distance + motion_.distance));
  const double mid_slope = on_pit_road(mid_lap, mid_s) ? t.pit_offset(mid_s).second : 0.0;
  const double heading =
      t.heading_at(mid_s) + std::atan(mid_slope) + mid_lap * 2.0 * kPi * t.turn_sign();
  pose.omega = heading_.known ? (heading - heading_.value) * kRecordRate : 0.0;
  const double jitter = 4e-5 * hash_signed(noise_key_ ^ 1u, idx);
  out.yaw_rate = pose.omega + (jitter - heading_.jitter) * kRecordRate;
  out.yaw = yaw_value(heading + jitter);
  heading_.value = heading;
  heading_.jitter = jitter;
  heading_.known = true;
  return pose;
}

// Pedals from the motion.
Simulator::Pedals Simulator::press_pedals(double time, std::uint64_t idx, double lateral) const {
  const CarModel& car = w_.car;
  const double speed = motion_.speed;
  const double net =
      motion_.accel + (speed > 0.1 ? car.resistance(speed) : 0.0) + kScrub * std::abs(lateral);
  Pedals p;
  if (phase_ == Phase::Driving) {
    if (net >= 0.0) {
      p.throttle = std::min(1.0, net / car.drive_accel(speed));
    } else {
      p.brake = std::min(1.0, -net / car.brake_accel(speed));
    }
    if (time - launch_.time < launch_.clutch_release + 0.3) p.throttle = std::max(p.throttle, 0.4);
    if (p.brake < 0.02) p.brake = 0.0;
    if (p.throttle < 0.01) p.throttle = 0.0;
    if (p.throttle > 0.0)
      p.throttle = std::clamp(p.throttle + 0.003 * hash_signed(noise_key_ ^ 2u, idx), 0.0, 1.0);
    if (p.brake > 0.0)
      p.brake = std::clamp(p.brake * (1.0 + 0.01 * hash_signed(noise_key_ ^ 3u, idx)), 0.0, 1.0);
  } else if (phase_ == Phase::Stopped) {
    p.brake = brake_hold_ + 0.008 * hash_signed(noise_key_ ^ 3u, idx);
  }
  return p;
}

// Gearbox, clutch and engine.
Simulator::Engine Simulator::run_engine(double time, std::uint64_t idx, const Pose& pose,
                                        const Pedals& pedals) {
  const CarModel& car = w_.car;
  const double speed = motion_.speed;
  int& gear = gearbox_.gear;
  Engine e;
  const double idle = car.idle * (1.0 + 0.012 * hash_signed(noise_key_ ^ 4u, idx));
  e.rpm = idle;
  if (phase_ == Phase::Waiting) {
    const std::int64_t to_go = launch_.record - index_;
    gear = to_go <= kRevRecords ? 1 : 0;
    e.clutch = 1.0;
    if (to_go <= kRevRecords)
      e.rpm = idle + (launch_.rpm - idle) *
                         (1.0 - static_cast<double>(to_go) / static_cast<double>(kRevRecords));
  } else if (phase_ == Phase::Driving) {
    const double wheel = speed * rpm_per_speed_[static_cast<std::size_t>(gear)];
    update_gear(time, wheel / car.redline, pedals.throttle, pedals.brake);
    const double since_launch = time - launch_.time;
    if (since_launch < launch_.clutch_release)
      e.clutch = 1.0 - since_launch / launch_.clutch_release;
    double& shift_clutch = gearbox_.shift_clutch;
    e.clutch = std::max(e.clutch, shift_clutch);
    shift_clutch = shift_clutch * kShiftClutchDecay < 0.02 ? 0.0 : shift_clutch * kShiftClutchDecay;
    if (plan_.in_lap && pose.lap == plan_.final_lap && speed < 4.0 &&
        motion_.distance > plan_.end_distance - 40.0)
      e.clutch = 1.0;
    const double geared = speed * rpm_per_speed_[static_cast<std::size_t>(gear)];
    if (e.clutch >= 0.999 && since_launch >= launch_.clutch_release) {
      e.rpm = idle;
    } else if (since_launch < launch_.clutch_release) {
      e.rpm = std::max(idle, e.clutch * launch_.rpm + (1.0 - e.clutch) * geared);
    } else {
      e.rpm = std::max(geared, idle * 1.02);
    }
    e.rpm =
        std::min(e.rpm * (1.0 + 0.0015 * hash_signed(noise_key_ ^ 5u, idx)), car.redline + 30.0);
  } else {
    const std::int64_t since_stop = index_ - stop_record_;
    gear = since_stop < kStopClutchRecords ? 1 : 0;
    e.clutch = since_stop < kStopClutchRecords ? 1.0 : 0.0;
  }
  return e;
}

// ABS: short bursts under hard braking, more readily where the lap's style says so.
bool Simulator::abs_active(double brake, const LapStyle& style, const Segment& seg) {
  if (brake <= 0.7 || motion_.speed <= 12.0) {
    abs_burst_ = 0;
    return false;
  }
  if (abs_burst_ > 0) {
    --abs_burst_;
    return true;
  }
  if (rng_.chance(0.05 * style.abs_tendency[static_cast<std::size_t>(seg.next_corner)])) {
    abs_burst_ = rng_.range(0, 4);
    return true;
  }
  return false;
}

// DRS: 1 approaching a zone, 2 in it and allowed, 3 open, 0 after braking closed it.
int Simulator::drs_state(double time, const Pose& pose, double brake) {
  if (!pose.style->drs || pose.pit || phase_ != Phase::Driving) return 0;
  int zone = -1;
  const auto& zones = w_.track.drs_zones();
  for (std::size_t z = 0; z < zones.size(); ++z) {
    if (pose.s >= zones[z].first && pose.s < zones[z].second) zone = static_cast<int>(z);
  }
  if (zone < 0) {
    drs_.zone = -1;
    int drs = 0;
    for (const auto& zn : zones) {
      if (pose.s >= zn.first - 150.0 && pose.s < zn.first) drs = 1;
    }
    return drs;
  }
  if (zone != drs_.zone) {
    drs_.zone = zone;
    drs_.enter = time;
    drs_.open = drs_.spent = false;
    drs_.react = rng_.uniform(0.15, 0.6);
  }
  if (!drs_.spent && !drs_.open && time - drs_.enter >= drs_.react) drs_.open = true;
  if (drs_.open && brake >= 0.05) drs_.open = false, drs_.spent = true;
  return drs_.open ? 3 : (drs_.spent ? 0 : 2);
}

// Body motion: road noise, and the kerb struck near the apex.
double Simulator::vertical_accel(double time, std::uint64_t idx, const Pose& pose,
                                 const Segment& seg) const {
  const Track& t = w_.track;
  double vert =
      0.12 * hash_signed(noise_key_ ^ 6u, idx) + 0.06 * smooth_noise(noise_key_ ^ 7u, time * 5.0);
  if (seg.corner >= 0 && phase_ == Phase::Driving) {
    const Corner& c = t.corners()[static_cast<std::size_t>(seg.corner)];
    const double height = pose.style->kerb[static_cast<std::size_t>(seg.corner)];
    const double reach = 3.0 + 0.04 * c.radius;
    if (height > 0.0 && std::abs(pose.s - c.apex) < reach)
      vert += height * std::sin(2.0 * kPi * (pose.s - c.apex) / 1.8);
  }
  return vert;
}

// Tyres and fuel.
// Heat from the share of the grip in use: the outer tyres in a corner, the fronts under
// braking, the rears under power; cooled by the air and the track.
void Simulator::wear(double lateral, const Pedals& pedals, double rpm) {
  const CarModel& car = w_.car;
  const double speed = motion_.speed;
  Consumables& c = consumables_;
  const double grip_used = std::abs(lateral) / car.lateral_grip(speed);
  const double drive_used = std::max(0.0, motion_.accel) / car.traction;
  for (int i = 0; i < 4; ++i) {
    const bool left = i % 2 == 0, front = i < 2;
    const double side = (lateral > 0.0) != left ? 1.0 : 0.35;
    const double heat = 3.2 * grip_used * side + (front ? 1.6 : 0.8) * pedals.brake +
                        (front ? 0.15 : 1.6) * drive_used + 0.009 * speed;
    const double cool = (0.012 + 0.0003 * speed) * (c.temp[i] - w_.track_temp);
    c.temp[i] += (heat - cool) * kDt;
    c.wear[i] = std::max(0.0, c.wear[i] - c.wear_rate * heat * kDt);
  }
  c.fuel = std::max(0.0, c.fuel - car.fuel_per_second * (0.06 + 0.94 * pedals.throttle) *
                                      (rpm / car.redline) * kDt);
}

// Latitude and longitude once the receiver has a fix: the pit lane beside the track, and a
// slow wander of the fix.
void Simulator::gps_fix(double time, const Pose& pose, Sample& out) const {
  out.lat = out.lon = 0.0;
  if (!w_.gps || index_ < gps_fix_record_) return;
  const Track& t = w_.track;
  auto [x, y] = t.position_at(pose.s);
  const double side = pose.pit ? t.pit_offset(pose.s).first : 0.0;
  const double h = t.heading_at(pose.s);
  x += -std::sin(h) * side + 0.25 * smooth_noise(noise_key_ ^ 30u, time * 0.7);
  y += std::cos(h) * side + 0.25 * smooth_noise(noise_key_ ^ 31u, time * 0.7);
  out.lat = w_.origin_lat + y / kEarthRadius * 180.0 / kPi;
  out.lon =
      w_.origin_lon + x / (kEarthRadius * std::cos(w_.origin_lat * kPi / 180.0)) * 180.0 / kPi;
}

void Simulator::next(Sample& out) {
  const Track& t = w_.track;
  const CarModel& car = w_.car;
  const double time = static_cast<double>(index_) * kDt;
  const auto idx = static_cast<std::uint64_t>(index_);
  const double prev_distance = motion_.distance;

  advance(time);
  const Pose pose = place(prev_distance, idx, out);
  const double speed = motion_.speed;
  const double lateral = speed * pose.omega;
  const Pedals pedals = press_pedals(time, idx, lateral);
  const Engine engine = run_engine(time, idx, pose, pedals);
  const Segment& seg = t.segments()[static_cast<std::size_t>(t.segment_at(pose.s))];
  const bool abs = abs_active(pedals.brake, *pose.style, seg);
  const int drs = drs_state(time, pose, pedals.brake);
  if (speed > 2.0) heading_.steer_kappa = pose.omega / speed;
  const double vert = vertical_accel(time, idx, pose, seg);
  wear(lateral, pedals, engine.rpm);

  out.index = index_;
  out.session_time = w_.session_offset + static_cast<double>(index_) / kRecordRate;
  out.lap = pose.lap;
  out.lap_dist = pose.s;
  out.lap_dist_pct = std::min(static_cast<float>(pose.s / t.length()), std::nextafter(1.0f, 0.0f));
  out.speed = speed;
  out.rpm = engine.rpm;
  out.throttle = pedals.throttle;
  out.brake = pedals.brake;
  out.clutch = engine.clutch;
  out.gear = gearbox_.gear;
  out.steering =
      car.steering_ratio * (std::atan(car.wheelbase * heading_.steer_kappa) + 0.0016 * lateral) +
      0.004 * smooth_noise(noise_key_ ^ 8u, time * 1.3) +
      0.0015 * hash_signed(noise_key_ ^ 9u, idx);
  out.lat_accel = lateral + 0.12 * hash_signed(noise_key_ ^ 10u, idx);
  out.long_accel = motion_.accel + 0.1 * hash_signed(noise_key_ ^ 12u, idx);
  out.vert_accel = vert;
  out.pitch = -0.0013 * motion_.accel + 0.0006 * hash_signed(noise_key_ ^ 13u, idx);
  out.roll = -0.0022 * lateral + 0.0006 * hash_signed(noise_key_ ^ 14u, idx);
  out.abs_active = abs;
  out.on_pit_road = pose.pit;
  out.traction_control = w_.traction_control;
  out.drs = drs;
  out.fuel = consumables_.fuel;
  for (int i = 0; i < 4; ++i) {
    out.tyre_temp[i] = consumables_.temp[i] +
                       0.05 * hash_signed(noise_key_ ^ (20u + static_cast<unsigned>(i)), idx);
    out.tyre_wear[i] = consumables_.wear[i];
  }
  gps_fix(time, pose, out);
  ++index_;
}

}  // namespace ibtgen
