// SPDX-License-Identifier: MIT
#include "drive.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace ibtgen {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kEarthRadius = 6371000.0;  // m

// The driver and the conditions, drawn once per recording.
constexpr Interval kSkill{0.94, 0.995};         // share of the car's grip used on a good lap
constexpr Interval kConsistency{0.002, 0.008};  // lap-to-lap spread of that share
constexpr Interval kAirTemp{8.0, 34.0};         // C
constexpr Interval kTrackOverAir{2.0, 22.0};    // C the track surface is warmer than the air
constexpr int kTractionControlMin = 1, kTractionControlMax = 8;  // the driver's setting

// The plan of a run.
constexpr Interval kStartWait{3.0, 10.0};  // s in the box before driving off
constexpr Interval kEndWait{3.0, 8.0};     // s in the box after an in-lap
constexpr Interval kCutOff{0.25, 0.8};     // share of the last lap driven when a lap run ends
// Minute runs plan this many laps more than could be driven in the time at top speed, so that
// the plan always outlasts the recording.
constexpr int kSpareLaps = 3;
// A minute run with an in-lap first rules out the laps that cannot end in the box in time: an
// in-lap takes at most 13/10 of a lap's records and 10 s more, and ends 3 s before the recording.
// The lap chosen then must leave the car standing in the box for 2 s.
constexpr std::int64_t kInLapTenths = 13;
constexpr std::int64_t kInLapExtraRecords = 600;
constexpr std::int64_t kInLapEndRecords = 180;
constexpr std::int64_t kStandingRecords = 120;

// Flying laps: full throttle, the upshift point and the pace drawn per lap, and the first flying
// lap a little slower.
constexpr Interval kFlyingBrakePeak{0.86, 0.99};
constexpr Interval kFlyingShift{0.95, 0.985};
constexpr int kFirstFlyingLap = 2;
constexpr double kFirstFlyingPace = 0.992;
// How the driver takes a lap that is not a flying lap. Pace is the share of the grip used (of the
// driver's skill), throttle the largest throttle, shift the upshift point as a share of the
// redline, and the brake range the pedal used for the braking into each corner.
struct LapEffort {
  double pace;
  double throttle;
  double shift;
  Interval brake_peak;
};
constexpr LapEffort kToLineEffort{0.8, 0.7, 0.8, kFlyingBrakePeak};
constexpr LapEffort kOutLapEffort{0.9, 0.92, 0.9, {0.7, 0.85}};
constexpr LapEffort kInLapEffort{0.84, 0.62, 0.72, {0.5, 0.7}};
// Per corner of a lap: the grip share spreads a little around the lap's pace; some corners see
// the wheels lock readily, some a kerb struck at the apex.
constexpr double kCornerGripSpread = 0.006;  // standard deviation
constexpr double kCornerGripMax = 1.01;
constexpr double kAbsProneChance = 0.45;
constexpr Interval kAbsTendency{0.2, 1.0};
constexpr double kKerbChance = 0.5;
constexpr Interval kKerbStrike{1.5, 5.0};  // m/s^2 of vertical acceleration
// A mistake on a flying lap at one corner: locked up on full brake pedal, and ran wide.
constexpr double kMistakeChance = 0.07;
constexpr double kMistakeGrip = 0.9;  // multiplies the corner's grip share
constexpr double kMistakeBrake = 1.0;
constexpr double kMistakeAbsTendency = 1.5;

// The target speed.
constexpr double kScrub = 0.04;        // cornering drag per m/s^2 of lateral acceleration
constexpr double kPitAccel = 4.5;      // acceleration in the pit lane, m/s^2
constexpr double kLaunchAccel = 5.0;   // acceleration away from the box, m/s^2
constexpr double kLaunchSpeed = 12.0;  // m/s up to which kLaunchAccel limits the start
constexpr double kPitDecel = 6.5;      // braking in the pit lane and into the box, m/s^2
// Share of the grip always left for braking or driving, however hard the car corners (squared).
constexpr double kMinGripLeftSquared = 0.04;
// A curve limits the speed only where its curvature exceeds what the downforce alone holds at
// any speed by more than this, 1/m; the margin keeps the division clear of zero.
constexpr double kCurvatureMargin = 1e-9;

// Following the target speed.
// How fast the driver changes the acceleration, m/s^3: releasing the brake is quicker than
// squeezing the throttle, and braking comes on quickest.
constexpr double kThrottleJerk = 45.0;
constexpr double kBrakeReleaseJerk = 120.0;
constexpr double kBrakeJerk = 350.0;
constexpr double kLookAheadTime = 0.12;  // s of travel at which the target speed is read
constexpr double kMinLookAhead = 0.3;    // m
constexpr double kWobbleSpeed = 1.0;     // m/s above which the acceleration wobbles
constexpr double kStopWindow = 30.0;     // m before the box in which the car may stop
constexpr double kStoppedSpeed = 0.05;   // m/s below which the car has stopped

// Driving away from the box.
constexpr Interval kGpsFixDelay{1.5, 4.5};    // s until the receiver has a fix
constexpr Interval kLaunchRevs{0.45, 0.6};    // share of the redline held before the clutch bites
constexpr Interval kClutchRelease{0.7, 1.3};  // s to let the clutch out
constexpr Interval kBrakeHold{0.3, 0.42};     // pedal held while stopped in the box
constexpr double kLaunchThrottle = 0.4;       // least throttle while driving off
constexpr double kLaunchThrottleExtra = 0.3;  // s it stays after the clutch is out
constexpr std::int64_t kRevRecords = 30;      // records of rising revs before driving off
constexpr std::int64_t kStopClutchRecords = 36;  // records the clutch stays in after stopping

// Pedals.
constexpr double kResistanceSpeed = 0.1;  // m/s from which drag and rolling resistance count
constexpr double kBrakeDeadBand = 0.02;   // pedal below this reads as released
constexpr double kThrottleDeadBand = 0.01;

// Gearbox, clutch and engine.
constexpr double kUpshiftThrottle = 0.3;   // least throttle for an upshift
constexpr double kUpshiftInterval = 0.25;  // s since the last shift
constexpr Interval kUpshiftClutch{0.5, 1.0};
constexpr double kDownshiftInterval = 0.16;  // s since the last shift
constexpr double kDownshiftRevs = 0.87;      // share of the redline the lower gear must stay below
constexpr double kDownshiftBrake = 0.05;     // pedal that calls for a downshift
constexpr double kLugRevs = 0.42;  // share of the redline below which the driver shifts down
constexpr Interval kDownshiftClutch{0.4, 0.9};
constexpr double kShiftClutchDecay = 0.45;  // share of the shift's clutch left per record
constexpr double kShiftClutchGone = 0.02;   // a shift's clutch below this is let out at once
constexpr double kClutchIn = 0.999;         // clutch pedal from which the engine only idles
constexpr double kMinDrivingRevs = 1.02;    // driving, the engine turns at least this times idle
constexpr double kLimiterOverrun = 30.0;    // rpm the revs may pass the redline by
constexpr double kCoastInSpeed = 4.0;       // m/s below which the clutch goes in before the box
constexpr double kCoastInWindow = 40.0;     // m before the box

// ABS: short bursts under hard braking at speed.
constexpr double kAbsBrake = 0.7;    // pedal above which the wheels may lock
constexpr double kAbsSpeed = 12.0;   // m/s
constexpr double kAbsChance = 0.05;  // per record, at an ABS tendency of 1
constexpr int kAbsBurstMax = 4;      // further records of a burst

// DRS.
constexpr int kDrsClosed = 0, kDrsApproaching = 1, kDrsAvailable = 2, kDrsOpen = 3;  // status
constexpr double kDrsWarning = 150.0;        // m before a zone where its approach is shown
constexpr Interval kDrsReaction{0.15, 0.6};  // s from entering a zone to opening
constexpr double kDrsCloseBrake = 0.05;      // pedal that closes the flap

// Body motion and steering.
constexpr double kKerbReach = 3.0;            // m from the apex where a kerb is struck
constexpr double kKerbReachPerRadius = 0.04;  // m per m of the corner's radius, beyond that
constexpr double kKerbWavelength = 1.8;       // m
constexpr double kSteerSpeed = 2.0;           // m/s above which the steering follows the path
constexpr double kUndersteer = 0.0016;  // road-wheel angle per m/s^2 of lateral acceleration, rad
constexpr double kPitchPerAccel = -0.0013;   // rad per m/s^2 of longitudinal acceleration
constexpr double kRollPerLateral = -0.0022;  // rad per m/s^2 of lateral acceleration

// Tyres: heat from the share of the grip in use, cooled by the air and the track; wear with the
// heat. Temperatures in C, rates per second.
namespace tyre {
constexpr Interval kWarmth{15.0, 35.0};        // C above the track leaving the box (blankets)
constexpr Interval kWarmthSpread{-2.0, 2.0};   // C between the four tyres
constexpr Interval kWearRate{0.7e-5, 1.5e-5};  // wear per C of heat
constexpr double kCornering = 3.2;             // C/s on the outer tyres at the full lateral grip
constexpr double kInnerShare = 0.35;           // of that on the inner tyres
struct Axle {
  double braking;  // C/s at full brake pedal
  double driving;  // C/s at the full traction
};
constexpr Axle kFront{1.6, 0.15};
constexpr Axle kRear{0.8, 1.6};
constexpr double kRolling = 0.009;      // C/s per m/s
constexpr double kCooling = 0.012;      // share of the lead over the track lost per second
constexpr double kAirCooling = 0.0003;  // more per m/s
}  // namespace tyre

// Fuel: the load at the start covers the run at about half the full-throttle rate, with a margin
// and a reserve.
namespace fuel {
constexpr double kAverageSpeed = 0.55;  // share of the top speed, to estimate the driving time
constexpr double kAverageRate = 0.5;    // share of the rate at full throttle and the redline
constexpr Interval kMargin{1.05, 1.25};
constexpr Interval kReserve{2.0, 6.0};      // l
constexpr double kMin = 5.0, kMax = 140.0;  // l
constexpr double kIdleShare = 0.06;  // of the full rate used without throttle (at the same rpm)
constexpr double kThrottleShare = 0.94;
}  // namespace fuel

// Noise on the values the car reports, and the smooth wanders (rates: new values per second).
namespace noise {
constexpr double kAccelWobble = 0.12;  // m/s^2 on the driver's acceleration
constexpr double kAccelWobbleRate = 3.0;
constexpr double kYaw = 4e-5;  // rad
constexpr double kThrottle = 0.003;
constexpr double kBrake = 0.01;  // share of the pedal
constexpr double kBrakeHold = 0.008;
constexpr double kIdle = 0.012;      // share of the idle revs
constexpr double kRpm = 0.0015;      // share of the revs
constexpr double kRoad = 0.12;       // m/s^2 vertical
constexpr double kRoadSwell = 0.06;  // m/s^2 vertical
constexpr double kRoadSwellRate = 5.0;
constexpr double kSteerWander = 0.004;  // rad
constexpr double kSteerWanderRate = 1.3;
constexpr double kSteer = 0.0015;     // rad
constexpr double kLatAccel = 0.12;    // m/s^2
constexpr double kLongAccel = 0.1;    // m/s^2
constexpr double kAttitude = 0.0006;  // rad of pitch and of roll
constexpr double kTyreTemp = 0.05;    // C
constexpr double kGpsWander = 0.25;   // m
constexpr double kGpsWanderRate = 0.7;
}  // namespace noise

// Keys of the independent noise streams, xor-ed into the recording's noise key.
namespace stream {
constexpr std::uint64_t kYaw = 1;
constexpr std::uint64_t kThrottle = 2;
constexpr std::uint64_t kBrake = 3;
constexpr std::uint64_t kIdle = 4;
constexpr std::uint64_t kRpm = 5;
constexpr std::uint64_t kRoad = 6;
constexpr std::uint64_t kRoadSwell = 7;
constexpr std::uint64_t kSteerWander = 8;
constexpr std::uint64_t kSteer = 9;
constexpr std::uint64_t kLatAccel = 10;
constexpr std::uint64_t kAccelWobble = 11;
constexpr std::uint64_t kLongAccel = 12;
constexpr std::uint64_t kPitch = 13;
constexpr std::uint64_t kRoll = 14;
constexpr std::uint64_t kTyreTemp = 20;  // to 23: LF, RF, LR, RR
constexpr std::uint64_t kGpsX = 30;
constexpr std::uint64_t kGpsY = 31;
}  // namespace stream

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
  Interval brake_peak = kFlyingBrakePeak;
  auto take = [&](const LapEffort& effort) {
    st.pace = effort.pace * w.skill;
    st.throttle = effort.throttle;
    st.shift = effort.shift;
    brake_peak = effort.brake_peak;
  };
  switch (kind) {
    case LapKind::ToLine:
      take(kToLineEffort);
      break;
    case LapKind::OutLap:
      take(kOutLapEffort);
      break;
    case LapKind::InLap:
      take(kInLapEffort);
      break;
    case LapKind::Flying:
      st.pace = w.skill * (1.0 - std::abs(rng.gauss()) * w.consistency) *
                (lap == kFirstFlyingLap ? kFirstFlyingPace : 1.0);
      st.shift = rng.uniform(kFlyingShift);
      st.drs = w.car.drs;
      break;
  }
  for (std::size_t c = 0; c < n; ++c) {
    st.corner_grip.push_back(std::min(kCornerGripMax, 1.0 + kCornerGripSpread * rng.gauss()));
    st.brake_peak.push_back(rng.uniform(brake_peak));
    st.abs_tendency.push_back(rng.chance(kAbsProneChance) ? rng.uniform(kAbsTendency) : 0.0);
    st.kerb.push_back(rng.chance(kKerbChance) ? rng.uniform(kKerbStrike) : 0.0);
  }
  if (kind == LapKind::Flying && n > 0 && rng.chance(kMistakeChance)) {  // at one corner
    const auto c = static_cast<std::size_t>(rng.range(0, static_cast<int>(n) - 1));
    st.corner_grip[c] *= kMistakeGrip;
    st.brake_peak[c] = kMistakeBrake;
    st.abs_tendency[c] = kMistakeAbsTendency;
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
  return std::sqrt(std::max(kMinGripLeftSquared, 1.0 - r * r));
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
  w.skill = rng.uniform(kSkill);
  w.consistency = rng.uniform(kConsistency);
  w.air_temp = rng.uniform(kAirTemp);
  w.track_temp = w.air_temp + rng.uniform(kTrackOverAir);
  w.traction_control = rng.range(kTractionControlMin, kTractionControlMax);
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
  plan.start_wait = rng.uniform(kStartWait);
  plan.end_wait = rng.uniform(kEndWait);
  const double cut = rng.uniform(kCutOff);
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
  plan.start_wait = rng.uniform(kStartWait);
  plan.end_wait = rng.uniform(kEndWait);
  // Laps can be no shorter than the length at top speed: plan enough of them to fill the time.
  const double fastest_lap = len / world.car.top_speed();
  plan.final_lap =
      static_cast<int>(std::ceil(static_cast<double>(records) * kDt / fastest_lap)) + kSpareLaps;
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
  for (int lap = last_started; lap >= kFirstFlyingLap; --lap) {
    const std::int64_t begin = lap_start[lap];
    const std::int64_t lap_records =
        lap_start.count(lap + 1) ? lap_start[lap + 1] - begin : begin - lap_start[lap - 1];
    if (begin + lap_records * kInLapTenths / 10 + kInLapExtraRecords > records - kInLapEndRecords)
      continue;
    TripPlan pit = plan;
    pit.final_lap = lap;
    pit.in_lap = true;
    pit.end_distance = lap * len;
    fill_styles(world, pit);
    const std::int64_t stop = run_until_stop(world, pit, records);
    if (stop >= 0 && stop + kStandingRecords <= records) return pit;
  }
  return plan;  // no time for an in-lap: the last lap is cut off
}

SpeedProfile::SpeedProfile(const World& world, const TripPlan& plan) {
  const Track& t = world.track;
  const CarModel& car = world.car;
  stops_ = plan.in_lap;
  const double end = plan.in_lap ? plan.end_distance : plan.end_distance + t.length();
  // A point about every metre, and one at each end.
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
    if (p.kappa > car.downforce * f + kCurvatureMargin)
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
    if (p.lap == 0 && v < kLaunchSpeed) acc = std::min(acc, kLaunchAccel);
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
  gps_fix_record_ = std::llround(rng_.uniform(kGpsFixDelay) * kRecordRate);
  launch_.rpm = w_.car.redline * rng_.uniform(kLaunchRevs);
  launch_.clutch_release = rng_.uniform(kClutchRelease);
  brake_hold_ = rng_.uniform(kBrakeHold);
  consumables_.wear_rate = rng_.uniform(tyre::kWearRate);
  const double driving = plan.records > 0
                             ? static_cast<double>(plan.records) * kDt
                             : plan.end_distance / (fuel::kAverageSpeed * w_.car.top_speed());
  consumables_.fuel = std::clamp(
      driving * w_.car.fuel_per_second * fuel::kAverageRate * rng_.uniform(fuel::kMargin) +
          rng_.uniform(fuel::kReserve),
      fuel::kMin, fuel::kMax);
  const double warm = rng_.uniform(tyre::kWarmth);
  for (double& temp : consumables_.temp)
    temp = w_.track_temp + warm + rng_.uniform(tyre::kWarmthSpread);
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
      throttle > kUpshiftThrottle && since > kUpshiftInterval) {
    ++g.gear;
    g.last_shift = t;
    g.shift_clutch = rng_.uniform(kUpshiftClutch);
  } else if (g.gear > 1 && since > kDownshiftInterval && lower < kDownshiftRevs &&
             (brake > kDownshiftBrake || rpm_fraction < kLugRevs)) {
    --g.gear;
    g.last_shift = t;
    g.shift_clutch = rng_.uniform(kDownshiftClutch);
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
  const double ahead = std::max(kMinLookAhead, kLookAheadTime * v);
  const double target = profile_.at(motion_.distance + ahead);
  const double lateral = v * v * kappa;
  const double a_min = -(car.brake_accel(v) + car.resistance(v));
  const double a_max =
      std::max(a_min, style.throttle * car.drive_accel(v) - car.resistance(v) - kScrub * lateral);
  const double wanted = std::clamp((target * target - v * v) / (2.0 * ahead), a_min, a_max);
  const double rise = motion_.accel < 0.0 ? kBrakeReleaseJerk : kThrottleJerk;
  double a = wanted > motion_.accel ? std::min(wanted, motion_.accel + rise * kDt)
                                    : std::max(wanted, motion_.accel - kBrakeJerk * kDt);
  if (v > kWobbleSpeed)
    a += noise::kAccelWobble *
         smooth_noise(noise_key_ ^ stream::kAccelWobble, time * noise::kAccelWobbleRate);
  double v_new = std::max(0.0, v + a * kDt);
  if (plan_.in_lap && lap == plan_.final_lap &&
      motion_.distance > plan_.end_distance - kStopWindow &&
      (v_new < kStoppedSpeed || motion_.distance >= plan_.end_distance)) {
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
  const double jitter = noise::kYaw * hash_signed(noise_key_ ^ stream::kYaw, idx);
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
  const double net = motion_.accel + (speed > kResistanceSpeed ? car.resistance(speed) : 0.0) +
                     kScrub * std::abs(lateral);
  Pedals p;
  if (phase_ == Phase::Driving) {
    if (net >= 0.0) {
      p.throttle = std::min(1.0, net / car.drive_accel(speed));
    } else {
      p.brake = std::min(1.0, -net / car.brake_accel(speed));
    }
    if (time - launch_.time < launch_.clutch_release + kLaunchThrottleExtra)
      p.throttle = std::max(p.throttle, kLaunchThrottle);
    if (p.brake < kBrakeDeadBand) p.brake = 0.0;
    if (p.throttle < kThrottleDeadBand) p.throttle = 0.0;
    if (p.throttle > 0.0) {
      p.throttle = std::clamp(
          p.throttle + noise::kThrottle * hash_signed(noise_key_ ^ stream::kThrottle, idx), 0.0,
          1.0);
    }
    if (p.brake > 0.0) {
      p.brake = std::clamp(
          p.brake * (1.0 + noise::kBrake * hash_signed(noise_key_ ^ stream::kBrake, idx)), 0.0,
          1.0);
    }
  } else if (phase_ == Phase::Stopped) {
    p.brake = brake_hold_ + noise::kBrakeHold * hash_signed(noise_key_ ^ stream::kBrake, idx);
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
  const double idle =
      car.idle * (1.0 + noise::kIdle * hash_signed(noise_key_ ^ stream::kIdle, idx));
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
    shift_clutch = shift_clutch * kShiftClutchDecay < kShiftClutchGone
                       ? 0.0
                       : shift_clutch * kShiftClutchDecay;
    if (plan_.in_lap && pose.lap == plan_.final_lap && speed < kCoastInSpeed &&
        motion_.distance > plan_.end_distance - kCoastInWindow)
      e.clutch = 1.0;
    const double geared = speed * rpm_per_speed_[static_cast<std::size_t>(gear)];
    if (e.clutch >= kClutchIn && since_launch >= launch_.clutch_release) {
      e.rpm = idle;
    } else if (since_launch < launch_.clutch_release) {
      e.rpm = std::max(idle, e.clutch * launch_.rpm + (1.0 - e.clutch) * geared);
    } else {
      e.rpm = std::max(geared, idle * kMinDrivingRevs);
    }
    e.rpm = std::min(e.rpm * (1.0 + noise::kRpm * hash_signed(noise_key_ ^ stream::kRpm, idx)),
                     car.redline + kLimiterOverrun);
  } else {
    const std::int64_t since_stop = index_ - stop_record_;
    gear = since_stop < kStopClutchRecords ? 1 : 0;
    e.clutch = since_stop < kStopClutchRecords ? 1.0 : 0.0;
  }
  return e;
}

// ABS: short bursts under hard braking, more readily where the lap's style says so.
bool Simulator::abs_active(double brake, const LapStyle& style, const Segment& seg) {
  if (brake <= kAbsBrake || motion_.speed <= kAbsSpeed) {
    abs_burst_ = 0;
    return false;
  }
  if (abs_burst_ > 0) {
    --abs_burst_;
    return true;
  }
  if (rng_.chance(kAbsChance * style.abs_tendency[static_cast<std::size_t>(seg.next_corner)])) {
    abs_burst_ = rng_.range(0, kAbsBurstMax);
    return true;
  }
  return false;
}

// DRS: 1 approaching a zone, 2 in it and allowed, 3 open, 0 after braking closed it.
int Simulator::drs_state(double time, const Pose& pose, double brake) {
  if (!pose.style->drs || pose.pit || phase_ != Phase::Driving) return kDrsClosed;
  int zone = -1;
  const auto& zones = w_.track.drs_zones();
  for (std::size_t z = 0; z < zones.size(); ++z) {
    if (pose.s >= zones[z].first && pose.s < zones[z].second) zone = static_cast<int>(z);
  }
  if (zone < 0) {
    drs_.zone = -1;
    int drs = kDrsClosed;
    for (const auto& zn : zones) {
      if (pose.s >= zn.first - kDrsWarning && pose.s < zn.first) drs = kDrsApproaching;
    }
    return drs;
  }
  if (zone != drs_.zone) {
    drs_.zone = zone;
    drs_.enter = time;
    drs_.open = drs_.spent = false;
    drs_.react = rng_.uniform(kDrsReaction);
  }
  if (!drs_.spent && !drs_.open && time - drs_.enter >= drs_.react) drs_.open = true;
  if (drs_.open && brake >= kDrsCloseBrake) drs_.open = false, drs_.spent = true;
  return drs_.open ? kDrsOpen : (drs_.spent ? kDrsClosed : kDrsAvailable);
}

// Body motion: road noise, and the kerb struck near the apex.
double Simulator::vertical_accel(double time, std::uint64_t idx, const Pose& pose,
                                 const Segment& seg) const {
  const Track& t = w_.track;
  double vert = noise::kRoad * hash_signed(noise_key_ ^ stream::kRoad, idx) +
                noise::kRoadSwell *
                    smooth_noise(noise_key_ ^ stream::kRoadSwell, time * noise::kRoadSwellRate);
  if (seg.corner >= 0 && phase_ == Phase::Driving) {
    const Corner& c = t.corners()[static_cast<std::size_t>(seg.corner)];
    const double height = pose.style->kerb[static_cast<std::size_t>(seg.corner)];
    const double reach = kKerbReach + kKerbReachPerRadius * c.radius;
    if (height > 0.0 && std::abs(pose.s - c.apex) < reach)
      vert += height * std::sin(2.0 * kPi * (pose.s - c.apex) / kKerbWavelength);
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
    const double side = (lateral > 0.0) != left ? 1.0 : tyre::kInnerShare;
    const tyre::Axle& axle = front ? tyre::kFront : tyre::kRear;
    const double heat = tyre::kCornering * grip_used * side + axle.braking * pedals.brake +
                        axle.driving * drive_used + tyre::kRolling * speed;
    const double cool = (tyre::kCooling + tyre::kAirCooling * speed) * (c.temp[i] - w_.track_temp);
    c.temp[i] += (heat - cool) * kDt;
    c.wear[i] = std::max(0.0, c.wear[i] - c.wear_rate * heat * kDt);
  }
  c.fuel = std::max(0.0, c.fuel - car.fuel_per_second *
                                      (fuel::kIdleShare + fuel::kThrottleShare * pedals.throttle) *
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
  x += -std::sin(h) * side +
       noise::kGpsWander * smooth_noise(noise_key_ ^ stream::kGpsX, time * noise::kGpsWanderRate);
  y += std::cos(h) * side +
       noise::kGpsWander * smooth_noise(noise_key_ ^ stream::kGpsY, time * noise::kGpsWanderRate);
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
  if (speed > kSteerSpeed) heading_.steer_kappa = pose.omega / speed;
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
  out.steering = car.steering_ratio *
                     (std::atan(car.wheelbase * heading_.steer_kappa) + kUndersteer * lateral) +
                 noise::kSteerWander * smooth_noise(noise_key_ ^ stream::kSteerWander,
                                                    time * noise::kSteerWanderRate) +
                 noise::kSteer * hash_signed(noise_key_ ^ stream::kSteer, idx);
  out.lat_accel = lateral + noise::kLatAccel * hash_signed(noise_key_ ^ stream::kLatAccel, idx);
  out.long_accel =
      motion_.accel + noise::kLongAccel * hash_signed(noise_key_ ^ stream::kLongAccel, idx);
  out.vert_accel = vert;
  out.pitch = kPitchPerAccel * motion_.accel +
              noise::kAttitude * hash_signed(noise_key_ ^ stream::kPitch, idx);
  out.roll =
      kRollPerLateral * lateral + noise::kAttitude * hash_signed(noise_key_ ^ stream::kRoll, idx);
  out.abs_active = abs;
  out.on_pit_road = pose.pit;
  out.traction_control = w_.traction_control;
  out.drs = drs;
  out.fuel = consumables_.fuel;
  for (int i = 0; i < 4; ++i) {
    out.tyre_temp[i] =
        consumables_.temp[i] +
        noise::kTyreTemp *
            hash_signed(noise_key_ ^ (stream::kTyreTemp + static_cast<unsigned>(i)), idx);
    out.tyre_wear[i] = consumables_.wear[i];
  }
  gps_fix(time, pose, out);
  ++index_;
}

}  // namespace ibtgen
