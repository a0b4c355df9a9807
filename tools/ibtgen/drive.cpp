// SPDX-License-Identifier: MIT
#include "drive.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace ibtgen {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kEarthRadius = 6371000.0;
constexpr double kScrub = 0.04;       // cornering drag per m/s^2 of lateral acceleration
constexpr double kPitAccel = 4.5;     // acceleration in the pit lane, m/s^2
constexpr double kLaunchAccel = 5.0;  // acceleration away from the box, m/s^2
constexpr double kPitDecel = 6.5;     // braking in the pit lane and into the box, m/s^2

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
  launch_record_ = std::llround(plan.start_wait * kRecordRate);
  gps_fix_record_ = std::llround(rng_.uniform(1.5, 4.5) * kRecordRate);
  launch_rpm_ = w_.car.redline * rng_.uniform(0.45, 0.6);
  clutch_release_ = rng_.uniform(0.7, 1.3);
  brake_hold_ = rng_.uniform(0.3, 0.42);
  wear_rate_ = rng_.uniform(0.7e-5, 1.5e-5);
  const double driving = plan.records > 0 ? static_cast<double>(plan.records) * kDt
                                          : plan.end_distance / (0.55 * w_.car.top_speed());
  fuel_ = std::clamp(
      driving * w_.car.fuel_per_second * 0.5 * rng_.uniform(1.05, 1.25) + rng_.uniform(2.0, 6.0),
      5.0, 140.0);
  const double warm = rng_.uniform(15.0, 35.0);
  for (double& temp : temp_) temp = w_.track_temp + warm + rng_.uniform(-2.0, 2.0);
}

bool Simulator::on_pit_road(int lap, double s) const {
  return pit_road(w_.track, plan_, lap, s);
}

bool Simulator::done() const {
  if (plan_.records >= 0) return index_ >= plan_.records;
  if (plan_.in_lap) {
    return stop_record_ >= 0 && index_ > stop_record_ + std::llround(plan_.end_wait * kRecordRate);
  }
  return distance_ >= plan_.end_distance;
}

void Simulator::update_gear(double t, double rpm_fraction, double throttle, double brake) {
  const CarModel& car = w_.car;
  const double since = t - last_shift_;
  const double lower =
      gear_ > 1 ? speed_ * rpm_per_speed_[static_cast<std::size_t>(gear_ - 1)] / car.redline : 0.0;
  if (gear_ < car.gears &&
      rpm_fraction >= style_of(plan_, locate(w_.track, distance_).first).shift && throttle > 0.3 &&
      since > 0.25) {
    ++gear_;
    last_shift_ = t;
    shift_clutch_ = rng_.uniform(0.5, 1.0);
  } else if (gear_ > 1 && since > 0.16 && lower < 0.87 && (brake > 0.05 || rpm_fraction < 0.42)) {
    --gear_;
    last_shift_ = t;
    shift_clutch_ = rng_.uniform(0.4, 0.9);
  }
}

void Simulator::next(Sample& out) {
  const Track& t = w_.track;
  const CarModel& car = w_.car;
  const double time = static_cast<double>(index_) * kDt;
  const auto idx = static_cast<std::uint64_t>(index_);
  const double prev_distance = distance_;

  // Motion along the track.
  if (phase_ == Phase::Waiting && index_ >= launch_record_) {
    phase_ = Phase::Driving;
    launch_time_ = time;
    gear_ = 1;
  }
  if (phase_ == Phase::Driving) {
    const auto [lap, s] = locate(t, distance_);
    const LapStyle& style = style_of(plan_, lap);
    const double v = speed_;
    const double kappa = std::abs(t.curvature_at(s));
    const double ahead = std::max(0.3, 0.12 * v);
    const double target = profile_.at(distance_ + ahead);
    const double lateral = v * v * kappa;
    const double a_min = -(car.brake_accel(v) + car.resistance(v));
    const double a_max =
        std::max(a_min, style.throttle * car.drive_accel(v) - car.resistance(v) - kScrub * lateral);
    const double wanted = std::clamp((target * target - v * v) / (2.0 * ahead), a_min, a_max);
    const double rise =
        accel_ < 0.0 ? 120.0 : 45.0;  // releasing the brake is quicker than squeezing the throttle
    double a = wanted > accel_ ? std::min(wanted, accel_ + rise * kDt)
                               : std::max(wanted, accel_ - 350.0 * kDt);
    if (v > 1.0) a += 0.12 * smooth_noise(noise_key_ ^ 11u, time * 3.0);
    double v_new = std::max(0.0, v + a * kDt);
    if (plan_.in_lap && lap == plan_.final_lap && distance_ > plan_.end_distance - 30.0 &&
        (v_new < 0.05 || distance_ >= plan_.end_distance)) {
      v_new = 0.0;
      phase_ = Phase::Stopped;
      stop_record_ = index_;
    }
    const double slope = on_pit_road(lap, s) ? t.pit_offset(s).second : 0.0;
    accel_ = (v_new - v) / kDt;
    speed_ = v_new;
    distance_ += v_new * kDt / std::sqrt(1.0 + slope * slope);
  } else {
    speed_ = 0.0;
    accel_ = 0.0;
  }

  // Where the car is, and which way it points (the middle of this record's step).
  const auto [lap, s] = locate(t, distance_);
  const bool pit = on_pit_road(lap, s);
  const LapStyle& style = style_of(plan_, lap);
  const auto [mid_lap, mid_s] = locate(t, 0.5 * (prev_distance + distance_));
  const double mid_slope = on_pit_road(mid_lap, mid_s) ? t.pit_offset(mid_s).second : 0.0;
  const double heading =
      t.heading_at(mid_s) + std::atan(mid_slope) + mid_lap * 2.0 * kPi * t.turn_sign();
  const double omega = have_heading_ ? (heading - heading_) * kRecordRate : 0.0;
  const double jitter = 4e-5 * hash_signed(noise_key_ ^ 1u, idx);
  out.yaw_rate = omega + (jitter - yaw_jitter_) * kRecordRate;
  out.yaw = yaw_value(heading + jitter);
  heading_ = heading;
  yaw_jitter_ = jitter;
  have_heading_ = true;

  // Pedals from the motion.
  const double lateral = speed_ * omega;
  const double net =
      accel_ + (speed_ > 0.1 ? car.resistance(speed_) : 0.0) + kScrub * std::abs(lateral);
  double throttle = 0.0, brake = 0.0;
  if (phase_ == Phase::Driving) {
    if (net >= 0.0) {
      throttle = std::min(1.0, net / car.drive_accel(speed_));
    } else {
      brake = std::min(1.0, -net / car.brake_accel(speed_));
    }
    if (time - launch_time_ < clutch_release_ + 0.3) throttle = std::max(throttle, 0.4);
    if (brake < 0.02) brake = 0.0;
    if (throttle < 0.01) throttle = 0.0;
    if (throttle > 0.0)
      throttle = std::clamp(throttle + 0.003 * hash_signed(noise_key_ ^ 2u, idx), 0.0, 1.0);
    if (brake > 0.0)
      brake = std::clamp(brake * (1.0 + 0.01 * hash_signed(noise_key_ ^ 3u, idx)), 0.0, 1.0);
  } else if (phase_ == Phase::Stopped) {
    brake = brake_hold_ + 0.008 * hash_signed(noise_key_ ^ 3u, idx);
  }

  // Gearbox, clutch and engine.
  double clutch = 0.0;
  const double idle = car.idle * (1.0 + 0.012 * hash_signed(noise_key_ ^ 4u, idx));
  double rpm = idle;
  if (phase_ == Phase::Waiting) {
    const std::int64_t to_go = launch_record_ - index_;
    gear_ = to_go <= 30 ? 1 : 0;
    clutch = 1.0;
    if (to_go <= 30) rpm = idle + (launch_rpm_ - idle) * (1.0 - static_cast<double>(to_go) / 30.0);
  } else if (phase_ == Phase::Driving) {
    const double wheel = speed_ * rpm_per_speed_[static_cast<std::size_t>(gear_)];
    update_gear(time, wheel / car.redline, throttle, brake);
    const double since_launch = time - launch_time_;
    if (since_launch < clutch_release_) clutch = 1.0 - since_launch / clutch_release_;
    clutch = std::max(clutch, shift_clutch_);
    shift_clutch_ = shift_clutch_ * 0.45 < 0.02 ? 0.0 : shift_clutch_ * 0.45;
    if (plan_.in_lap && lap == plan_.final_lap && speed_ < 4.0 &&
        distance_ > plan_.end_distance - 40.0)
      clutch = 1.0;
    const double geared = speed_ * rpm_per_speed_[static_cast<std::size_t>(gear_)];
    if (clutch >= 0.999 && since_launch >= clutch_release_) {
      rpm = idle;
    } else if (since_launch < clutch_release_) {
      rpm = std::max(idle, clutch * launch_rpm_ + (1.0 - clutch) * geared);
    } else {
      rpm = std::max(geared, idle * 1.02);
    }
    rpm = std::min(rpm * (1.0 + 0.0015 * hash_signed(noise_key_ ^ 5u, idx)), car.redline + 30.0);
  } else {
    const std::int64_t since_stop = index_ - stop_record_;
    gear_ = since_stop < 36 ? 1 : 0;
    clutch = since_stop < 36 ? 1.0 : 0.0;
  }

  // ABS, DRS.
  const Segment& seg = t.segments()[static_cast<std::size_t>(t.segment_at(s))];
  bool abs_active = false;
  if (brake > 0.7 && speed_ > 12.0) {
    if (abs_burst_ > 0) {
      abs_active = true;
      --abs_burst_;
    } else if (rng_.chance(0.05 * style.abs_tendency[static_cast<std::size_t>(seg.next_corner)])) {
      abs_active = true;
      abs_burst_ = rng_.range(0, 4);
    }
  } else {
    abs_burst_ = 0;
  }
  int drs = 0;
  if (style.drs && !pit && phase_ == Phase::Driving) {
    int zone = -1;
    const auto& zones = t.drs_zones();
    for (std::size_t z = 0; z < zones.size(); ++z) {
      if (s >= zones[z].first && s < zones[z].second) zone = static_cast<int>(z);
    }
    if (zone >= 0) {
      if (zone != drs_zone_) {
        drs_zone_ = zone;
        drs_enter_ = time;
        drs_open_ = drs_spent_ = false;
        drs_react_ = rng_.uniform(0.15, 0.6);
      }
      if (!drs_spent_ && !drs_open_ && time - drs_enter_ >= drs_react_) drs_open_ = true;
      if (drs_open_ && brake >= 0.05) drs_open_ = false, drs_spent_ = true;
      drs = drs_open_ ? 3 : (drs_spent_ ? 0 : 2);
    } else {
      drs_zone_ = -1;
      for (const auto& zn : zones) {
        if (s >= zn.first - 150.0 && s < zn.first) drs = 1;
      }
    }
  }

  // Body motion.
  if (speed_ > 2.0) steer_kappa_ = omega / speed_;
  double vert =
      0.12 * hash_signed(noise_key_ ^ 6u, idx) + 0.06 * smooth_noise(noise_key_ ^ 7u, time * 5.0);
  if (seg.corner >= 0 && phase_ == Phase::Driving) {
    const Corner& c = t.corners()[static_cast<std::size_t>(seg.corner)];
    const double height = style.kerb[static_cast<std::size_t>(seg.corner)];
    const double reach = 3.0 + 0.04 * c.radius;
    if (height > 0.0 && std::abs(s - c.apex) < reach)
      vert += height * std::sin(2.0 * kPi * (s - c.apex) / 1.8);
  }

  // Tyres and fuel.
  // Heat from the share of the grip in use: the outer tyres in a corner, the fronts under
  // braking, the rears under power; cooled by the air and the track.
  const double grip_used = std::abs(lateral) / car.lateral_grip(speed_);
  const double drive_used = std::max(0.0, accel_) / car.traction;
  for (int i = 0; i < 4; ++i) {
    const bool left = i % 2 == 0, front = i < 2;
    const double side = (lateral > 0.0) != left ? 1.0 : 0.35;
    const double heat = 3.2 * grip_used * side + (front ? 1.6 : 0.8) * brake +
                        (front ? 0.15 : 1.6) * drive_used + 0.009 * speed_;
    const double cool = (0.012 + 0.0003 * speed_) * (temp_[i] - w_.track_temp);
    temp_[i] += (heat - cool) * kDt;
    wear_[i] = std::max(0.0, wear_[i] - wear_rate_ * heat * kDt);
  }
  fuel_ = std::max(
      0.0, fuel_ - car.fuel_per_second * (0.06 + 0.94 * throttle) * (rpm / car.redline) * kDt);

  out.index = index_;
  out.session_time = w_.session_offset + static_cast<double>(index_) / kRecordRate;
  out.lap = lap;
  out.lap_dist = s;
  out.lap_dist_pct = std::min(static_cast<float>(s / t.length()), std::nextafter(1.0f, 0.0f));
  out.speed = speed_;
  out.rpm = rpm;
  out.throttle = throttle;
  out.brake = brake;
  out.clutch = clutch;
  out.gear = gear_;
  out.steering = car.steering_ratio * (std::atan(car.wheelbase * steer_kappa_) + 0.0016 * lateral) +
                 0.004 * smooth_noise(noise_key_ ^ 8u, time * 1.3) +
                 0.0015 * hash_signed(noise_key_ ^ 9u, idx);
  out.lat_accel = lateral + 0.12 * hash_signed(noise_key_ ^ 10u, idx);
  out.long_accel = accel_ + 0.1 * hash_signed(noise_key_ ^ 12u, idx);
  out.vert_accel = vert;
  out.pitch = -0.0013 * accel_ + 0.0006 * hash_signed(noise_key_ ^ 13u, idx);
  out.roll = -0.0022 * lateral + 0.0006 * hash_signed(noise_key_ ^ 14u, idx);
  out.abs_active = abs_active;
  out.on_pit_road = pit;
  out.traction_control = w_.traction_control;
  out.drs = drs;
  out.fuel = fuel_;
  for (int i = 0; i < 4; ++i) {
    out.tyre_temp[i] =
        temp_[i] + 0.05 * hash_signed(noise_key_ ^ (20u + static_cast<unsigned>(i)), idx);
    out.tyre_wear[i] = wear_[i];
  }
  out.lat = out.lon = 0.0;
  if (w_.gps && index_ >= gps_fix_record_) {
    auto [x, y] = t.position_at(s);
    const double side = pit ? t.pit_offset(s).first : 0.0;
    const double h = t.heading_at(s);
    x += -std::sin(h) * side + 0.25 * smooth_noise(noise_key_ ^ 30u, time * 0.7);
    y += std::cos(h) * side + 0.25 * smooth_noise(noise_key_ ^ 31u, time * 0.7);
    out.lat = w_.origin_lat + y / kEarthRadius * 180.0 / kPi;
    out.lon =
        w_.origin_lon + x / (kEarthRadius * std::cos(w_.origin_lat * kPi / 180.0)) * 180.0 / kPi;
  }
  ++index_;
}

}  // namespace ibtgen
