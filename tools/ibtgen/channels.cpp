// SPDX-License-Identifier: MIT
#include "channels.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <string>

#include "rng.h"

namespace ibtgen {

using ibtwrite::ChannelDef;
using ibtwrite::VarType;

// The enumerator order fixes the packed code of a driving channel: Draft stores its value times
// four plus a tyre index, and the constructor splits it back with /4 and %4. For example TyreTemp
// is the 24th enumerator (value 23), so its element 2 is stored as 94.
enum class ChannelSet::Source : int {
  SessionTime,
  Lap,
  LapDistPct,
  LapDist,
  Speed,
  Rpm,
  Gear,
  Throttle,
  Brake,
  Clutch,
  Steering,
  LatAccel,
  LongAccel,
  VertAccel,
  YawRate,
  Yaw,
  Pitch,
  Roll,
  Abs,
  PitRoad,
  TractionControl,
  Drs,
  Fuel,
  TyreTemp,
  TyreWear,
  Lat,
  Lon,
};

namespace {

// Bounds on the record length in bytes: fill_to_drawn_length draws a target from 1100 up to 20
// below the maximum and trims fillers while the laid-out length is above 1500.
constexpr std::int32_t kMinRecord = 1100;
constexpr std::int32_t kMaxRecord = 1500;

// Base is the middle of a float filler's values and scale its spread; add_filler multiplies each
// by a random factor before use.
struct Quantity {
  const char* name;
  const char* unit;
  double base, scale;
};

// fresh_name builds each filler name as one of these prefixes, then a quantity, then a suffix or
// "Arr".
constexpr const char* kPrefixes[] = {
    "Aero", "Air",  "Batt",   "Body",  "Boost", "Cam",  "Chassis", "Cool",
    "Damp", "Diff", "Drv",    "Eng",   "Exh",   "Fan",  "Gbx",     "Hub",
    "Hyb",  "Inj",  "Lambda", "Oil",   "Pedal", "Ride", "Shock",   "Spring",
    "Susp", "Trq",  "Turbo",  "Water", "Wheel", "Wind", "Wing",    "Rack"};
constexpr Quantity kFloatQuantities[] = {
    {"Temp", "C", 70, 25},       {"Press", "bar", 3, 1.5},  {"Volt", "V", 12.8, 0.8},
    {"Pos", "%", 0.5, 0.4},      {"Rate", "1/s", 0, 4},     {"Ratio", "", 1, 0.3},
    {"Bias", "%", 55, 4},        {"Load", "N", 3000, 1800}, {"Vel", "m/s", 0, 30},
    {"Flow", "l/h", 40, 25},     {"Level", "%", 0.7, 0.2},  {"Amp", "A", 20, 12},
    {"Torque", "N*m", 250, 180}, {"Gain", "", 1, 0.15},     {"Slip", "%", 0, 0.08},
    {"Travel", "mm", 40, 18},    {"Defl", "m", 0.02, 0.01}, {"Angle", "rad", 0, 0.15},
    {"Power", "kW", 150, 90},    {"Heat", "kJ", 20, 12},
};
constexpr const char* kIntQuantities[] = {"Cnt",  "State", "Ctl", "Mode",
                                          "Step", "Err",   "Idx", "Map"};
constexpr const char* kBoolQuantities[] = {"On", "Ok", "Warn", "Req", "Active", "Lim", "Fault"};
constexpr const char* kBitQuantities[] = {"Flags", "Bits", "Mask", "Status"};
constexpr const char* kCharQuantities[] = {"Ch", "Code", "Sel"};
// The empty suffix is listed three times among the 17 entries, so a scalar name without a suffix
// is drawn more often than any one suffix.
constexpr const char* kSuffixes[] = {"",  "",  "",  "LF",  "RF",  "LR",  "RR",  "1",   "2",
                                     "3", "F", "R", "Avg", "Max", "Min", "Raw", "Filt"};
// r.source is drawn from 0 to kLinkable - 1; linked_source has cases 0 to 8 and sends 9 to its
// default, the vertical acceleration.
constexpr int kLinkable = 10;  // driving values a filler may follow (see linked_source)
// The elements of a linked array follow their driving value each this much more than the one
// before; a noise channel wobbles by this share of its scale.
constexpr double kLinkedElementStep = 0.05;
// With a scale of 20, a noise channel moves by 1 around its base.
constexpr double kNoiseShare = 0.05;
// The draw that decides a constant bool, apart from the draws of the elements' values (0 to 7).
constexpr std::uint64_t kBoolDraw = 99;

}  // namespace

// Bools become 0 or 1, and the tyre element is masked with &3 so only indices 0 to 3 are read; the
// return after the switch is reached only for a value outside the enumerators.
double ChannelSet::driving_value(const Sample& s, Source source, int element) {
  switch (source) {
    case Source::SessionTime:
      return s.session_time;
    case Source::Lap:
      return s.lap;
    case Source::LapDistPct:
      return s.lap_dist_pct;
    case Source::LapDist:
      return s.lap_dist;
    case Source::Speed:
      return s.speed;
    case Source::Rpm:
      return s.rpm;
    case Source::Gear:
      return s.gear;
    case Source::Throttle:
      return s.throttle;
    case Source::Brake:
      return s.brake;
    case Source::Clutch:
      return s.clutch;
    case Source::Steering:
      return s.steering;
    case Source::LatAccel:
      return s.lat_accel;
    case Source::LongAccel:
      return s.long_accel;
    case Source::VertAccel:
      return s.vert_accel;
    case Source::YawRate:
      return s.yaw_rate;
    case Source::Yaw:
      return s.yaw;
    case Source::Pitch:
      return s.pitch;
    case Source::Roll:
      return s.roll;
    case Source::Abs:
      return s.abs_active ? 1.0 : 0.0;
    case Source::PitRoad:
      return s.on_pit_road ? 1.0 : 0.0;
    case Source::TractionControl:
      return s.traction_control;
    case Source::Drs:
      return s.drs;
    case Source::Fuel:
      return s.fuel;
    case Source::TyreTemp:
      return s.tyre_temp[element & 3];
    case Source::TyreWear:
      return s.tyre_wear[element & 3];
    case Source::Lat:
      return s.lat;
    case Source::Lon:
      return s.lon;
  }
  return 0.0;
}

namespace {

/// A driving value scaled to about -1..1, for the fillers that follow one.
double linked_source(const Sample& s, int which, int element) {
  // The divisors bring each value near -1..1: for example a speed of 40 m/s gives 0.5 and 6000 rpm
  // gives 0.6.
  switch (which) {
    case 0:
      return s.speed / 80.0;
    case 1:
      return s.rpm / 10000.0;
    case 2:
      return s.throttle;
    case 3:
      return s.brake;
    case 4:
      return s.lat_accel / 20.0;
    case 5:
      return s.long_accel / 20.0;
    case 6:
      return s.steering;
    case 7:
      return s.tyre_temp[element & 3] / 100.0;
    case 8:
      return s.fuel / 100.0;
    default:
      return s.vert_accel / 10.0;
  }
}

}  // namespace

/// The channel set while it is drawn: the channels so far, the recipes of the further ones and
/// the order they take in the record.
struct ChannelSet::Draft {
  // One channel before layout; source holds the packed Source and element code, used only when
  // driving is set.
  struct Pending {
    ChannelDef def;
    bool driving = false;
    int source = 0;  // Source for driving channels
  };
  // How a further channel's values are made (kept in a side table, by the channel's index).
  struct Recipe {
    Behaviour behaviour;
    int source;
    double base, scale, period;
  };

  // The channel draws come from their own named stream of the seed, so one seed always yields the
  // same channels.
  explicit Draft(std::uint64_t seed) : rng(stream_key(seed, "channels")) {}

  void add_driving(const char* name, VarType type, const char* unit, Source src, int element = 0);
  void add_driving_channels(bool gps);
  std::string fresh_name(const char* quantity, const char* suffix);
  void add_filler();
  void mix_order();
  std::int32_t lay_out();
  std::int32_t fill_to_drawn_length();

  Rng rng;
  std::vector<Pending> items;
  std::set<std::string> used;
  std::vector<Recipe> recipes;
  std::vector<std::size_t> order;  // indices into items, in record order
};

// Offset 0 and count 1 are placeholders: lay_out assigns the offsets once the order is known. The
// name also goes into used so no filler can take it.
void ChannelSet::Draft::add_driving(const char* name, VarType type, const char* unit, Source src,
                                    int element) {
  Pending p;
  p.def = ChannelDef{name, type, 0, 1, unit};
  p.driving = true;
  p.source = static_cast<int>(src) * 4 + element;
  items.push_back(p);
  used.insert(name);
}

void ChannelSet::Draft::add_driving_channels(bool gps) {
  add_driving("SessionTime", VarType::Double, "s", Source::SessionTime);
  add_driving("Lap", VarType::Int, "", Source::Lap);
  add_driving("LapDistPct", VarType::Float, "%", Source::LapDistPct);
  add_driving("LapDist", VarType::Float, "m", Source::LapDist);
  add_driving("Speed", VarType::Float, "m/s", Source::Speed);
  add_driving("RPM", VarType::Float, "revs/min", Source::Rpm);
  add_driving("Gear", VarType::Int, "", Source::Gear);
  add_driving("Throttle", VarType::Float, "%", Source::Throttle);
  add_driving("Brake", VarType::Float, "%", Source::Brake);
  add_driving("Clutch", VarType::Float, "%", Source::Clutch);
  add_driving("SteeringWheelAngle", VarType::Float, "rad", Source::Steering);
  add_driving("LatAccel", VarType::Float, "m/s^2", Source::LatAccel);
  add_driving("LongAccel", VarType::Float, "m/s^2", Source::LongAccel);
  add_driving("VertAccel", VarType::Float, "m/s^2", Source::VertAccel);
  add_driving("YawRate", VarType::Float, "rad/s", Source::YawRate);
  add_driving("Yaw", VarType::Float, "rad", Source::Yaw);
  add_driving("Pitch", VarType::Float, "rad", Source::Pitch);
  add_driving("Roll", VarType::Float, "rad", Source::Roll);
  add_driving("BrakeABSactive", VarType::Bool, "", Source::Abs);
  add_driving("OnPitRoad", VarType::Bool, "", Source::PitRoad);
  add_driving("dcTractionControl", VarType::Int, "", Source::TractionControl);
  add_driving("DRS_Status", VarType::Int, "", Source::Drs);
  add_driving("FuelLevel", VarType::Float, "l", Source::Fuel);
  const char* corners[] = {"LF", "RF", "LR", "RR"};
  for (int i = 0; i < 4; ++i) {
    // The four tyre channels of each kind are named by corner, as LFtempCM to RRtempCM.
    add_driving((std::string(corners[i]) + "tempCM").c_str(), VarType::Float, "C", Source::TyreTemp,
                i);
  }
  for (int i = 0; i < 4; ++i) {
    add_driving((std::string(corners[i]) + "wearM").c_str(), VarType::Float, "%", Source::TyreWear,
                i);
  }
  if (gps) {
    add_driving("Lat", VarType::Double, "deg", Source::Lat);
    add_driving("Lon", VarType::Double, "deg", Source::Lon);
  }
  // One placeholder recipe per driving channel keeps recipes[i] matched to items[i] when
  // add_filler pushes onto both; the constructor reads recipes only for fillers.
  recipes.assign(items.size(), Recipe{Behaviour::Constant, 0, 0, 0, 0});
}

// On a clash the name gets a digit from 2 to 9; if that clashes too, the loop draws a new prefix
// and tries again.
std::string ChannelSet::Draft::fresh_name(const char* quantity, const char* suffix) {
  for (;;) {
    std::string name = std::string(rng.pick(kPrefixes)) + quantity + suffix;
    if (used.insert(name).second) return name;
    name += std::to_string(rng.range(2, 9));
    if (used.insert(name).second) return name;
  }
}

// A further channel of a drawn type and behaviour.
void ChannelSet::Draft::add_filler() {
  // The defaults are overwritten per type below; period and source are drawn for every filler even
  // where its behaviour never reads them.
  Pending p;
  Recipe r{Behaviour::Constant, 0, 0.0, 1.0, 10.0};
  const double kind = rng.uniform();
  const double roll = rng.uniform();
  r.period = rng.uniform(2.0, 120.0);
  r.source = rng.range(0, kLinkable - 1);
  // Mostly scalars; now and then an array (named ...Arr).
  auto count = [&](double share, int most) { return rng.chance(share) ? rng.range(2, most) : 1; };
  auto name = [&](const char* quantity, int n) {
    return fresh_name(quantity, n > 1 ? "Arr" : rng.pick(kSuffixes));
  };
  // Kind splits the unit interval: below 0.53 float, 0.53 to 0.59 double, then int to 0.73, bool
  // to 0.87, bitfield to 0.93, and char above.
  if (kind < 0.59) {  // float and double
    const Quantity& q = rng.pick(kFloatQuantities);
    const bool wide = kind >= 0.53;
    const int n = wide ? count(0.1, 4) : count(0.06, 8);
    p.def = ChannelDef{name(q.name, n), wide ? VarType::Double : VarType::Float, 0, n, q.unit};
    r.base = q.base * rng.uniform(0.8, 1.2);
    r.scale = q.scale * rng.uniform(0.5, 1.0);
    // Roll picks the behaviour: below 0.25 Constant, to 0.55 Linked, to 0.8 Drift, else Noise.
    r.behaviour = roll < 0.25   ? Behaviour::Constant
                  : roll < 0.55 ? Behaviour::Linked
                  : roll < 0.8  ? Behaviour::Drift
                                : Behaviour::Noise;
  } else if (kind < 0.73) {
    const int n = count(0.04, 6);
    p.def = ChannelDef{name(rng.pick(kIntQuantities), n), VarType::Int, 0, n, ""};
    r.base = rng.range(0, 12);
    r.scale = rng.range(1, 6);
    // For ints the period is 1, 6 or 60: Counter reads it in records, Drift in seconds.
    r.period = std::array<double, 3>{1.0, 6.0, 60.0}[static_cast<std::size_t>(rng.range(0, 2))];
    r.behaviour = roll < 0.4   ? Behaviour::Constant
                  : roll < 0.6 ? Behaviour::Counter
                  : roll < 0.8 ? Behaviour::Drift
                               : Behaviour::Linked;
  } else if (kind < 0.87) {
    const int n = count(0.08, 8);
    p.def = ChannelDef{name(rng.pick(kBoolQuantities), n), VarType::Bool, 0, n, ""};
    // For bools base is a threshold: Constant and Toggle are on when a hash falls below it, Linked
    // when the followed value exceeds it.
    r.base = rng.uniform(0.2, 0.7);  // threshold or share of time on
    r.behaviour = roll < 0.5   ? Behaviour::Constant
                  : roll < 0.8 ? Behaviour::Toggle
                               : Behaviour::Linked;
  } else if (kind < 0.93) {
    const int n = count(0.08, 4);
    p.def = ChannelDef{name(rng.pick(kBitQuantities), n), VarType::Bitfield, 0, n, ""};
    // A bitfield's base is a 16-bit pattern and its scale one bit from 2^0 to 2^15, which Toggle
    // flips while on.
    r.base = static_cast<double>(rng.range(0, 0xFFFF));
    r.scale = static_cast<double>(1 << rng.range(0, 15));
    r.behaviour = roll < 0.5 ? Behaviour::Constant : Behaviour::Toggle;
  } else {
    const int n = count(0.2, 8);
    p.def = ChannelDef{name(rng.pick(kCharQuantities), n), VarType::Char, 0, n, ""};
    r.base = rng.range(0, 5);
    r.scale = 2.0;
    r.behaviour = roll < 0.7 ? Behaviour::Constant : Behaviour::Drift;
  }
  items.push_back(p);
  recipes.push_back(r);
}

// Channel order: SessionTime first, the rest mixed.
void ChannelSet::Draft::mix_order() {
  // Item 0, SessionTime, goes to the front; every later item is inserted at a position from 1 on,
  // so it is never displaced from the first slot.
  for (std::size_t i = 0; i < items.size(); ++i) {
    order.insert(order.begin() + (i == 0 ? 0 : rng.range(1, static_cast<int>(order.size()))), i);
  }
}

// Values aligned to their width; the record length rounded up to 8 bytes.
std::int32_t ChannelSet::Draft::lay_out() {
  // Offsets are recomputed from scratch each call because an insertion anywhere shifts every later
  // channel.
  std::int32_t at = 0;
  for (std::size_t i : order) {
    ChannelDef& d = items[i].def;
    const std::int32_t width = ibtwrite::type_width(d.type);
    // Rounds up to a multiple of the width: with at = 5 and a 4-byte value, (5 + 3) / 4 * 4 gives
    // offset 8.
    at = (at + width - 1) / width * width;
    d.offset = at;
    at += width * d.count;
  }
  // For example 1101 bytes of values give a record length of 1104.
  return (at + 7) / 8 * 8;
}

// Further channels go in at random places until the record reaches its drawn length.
std::int32_t ChannelSet::Draft::fill_to_drawn_length() {
  // The target is drawn before any filler, so the loop keeps adding until the layout reaches it.
  const auto target = static_cast<std::int32_t>(rng.uniform(kMinRecord, kMaxRecord - 20));
  std::int32_t length = lay_out();
  while (length < target) {
    add_filler();
    order.insert(order.begin() + rng.range(1, static_cast<int>(order.size())), items.size() - 1);
    length = lay_out();
  }
  // The channel taken out is the last filler in record order, not the last one added; it stays in
  // items and recipes but, gone from order, never reaches the channel set.
  while (length > kMaxRecord) {  // the last one overshot: take further channels out again
    const auto last = std::find_if(order.rbegin(), order.rend(),
                                   [&](std::size_t i) { return !items[i].driving; });
    // std::next(last).base() converts the reverse iterator to a forward one at the same element.
    order.erase(std::next(last).base());
    length = lay_out();
  }
  return length;
}

// The steps must run in this order: driving channels first, then their mixing, then the fillers,
// whose layout depends on the order already fixed.
ChannelSet::ChannelSet(std::uint64_t seed, bool gps) {
  Draft draft(seed);
  draft.add_driving_channels(gps);
  draft.mix_order();
  record_length_ = draft.fill_to_drawn_length();

  // defs_ is built in record order, so driving_ and fillers_ index channels by their place in the
  // record.
  for (std::size_t i : draft.order) {
    const Draft::Pending& item = draft.items[i];
    const std::size_t def = defs_.size();
    defs_.push_back(item.def);
    if (item.driving) {
      driving_.push_back(Driving{def, static_cast<Source>(item.source / 4), item.source % 4});
    } else {
      const Draft::Recipe& r = draft.recipes[i];
      fillers_.push_back(
          Filler{def, r.behaviour, r.source, r.base, r.scale, r.period, draft.rng.next()});
    }
  }
}

// Only Constant fillers are written here; fill skips them, so rec must keep these values between
// records.
void ChannelSet::prepare(ibtwrite::RecordBuffer& rec) const {
  for (const Filler& f : fillers_) {
    if (f.behaviour != Behaviour::Constant) continue;
    const ChannelDef& d = defs_[f.def];
    for (int e = 0; e < d.count; ++e) {
      double v = f.base + f.scale * hash_signed(f.key, static_cast<std::uint64_t>(e));
      // A constant bool uses the single draw kBoolDraw for all its elements, so every element of
      // such an array holds the same value.
      if (d.type == VarType::Bool) v = hash01(f.key, kBoolDraw) < f.base ? 1.0 : 0.0;
      if (d.type == VarType::Bitfield) v = f.base;
      // Int and char values are taken as rounded magnitudes, so a negative draw such as -2.6
      // becomes 3.
      if (d.type == VarType::Int || d.type == VarType::Char) v = std::round(std::abs(v));
      rec.set(d, v, e);
    }
  }
}

void ChannelSet::fill(const Sample& s, ibtwrite::RecordBuffer& rec) const {
  for (const Driving& d : driving_) rec.set(defs_[d.def], driving_value(s, d.source, d.element));
  const double t = s.session_time;
  const auto idx = static_cast<std::uint64_t>(s.index);
  for (const Filler& f : fillers_) {
    if (f.behaviour == Behaviour::Constant) continue;
    const ChannelDef& d = defs_[f.def];
    for (int e = 0; e < d.count; ++e) {
      // Each array element gets its own key, so its drift, noise and toggles differ from its
      // neighbours'.
      const std::uint64_t key = f.key + static_cast<std::uint64_t>(e) * 0x9E3779B97F4A7C15ull;
      double v = 0.0;
      switch (f.behaviour) {
        case Behaviour::Constant:
          break;
        case Behaviour::Linked:
          // A numeric element e follows at 1 + 0.05e of the base deviation: element 2 follows at
          // 1.1 times.
          v = d.type == VarType::Bool ? (linked_source(s, f.source, e) > f.base ? 1.0 : 0.0)
                                      : f.base + f.scale * linked_source(s, f.source, e) *
                                                     (1.0 + kLinkedElementStep * e);
          break;
        case Behaviour::Drift:
          v = f.base + f.scale * smooth_noise(key, t / f.period);
          break;
        case Behaviour::Noise:
          v = f.base + kNoiseShare * f.scale * hash_signed(key, idx);
          break;
        case Behaviour::Counter:
          // The count steps once per period records: with a period of 6 and base 3, record 13
          // gives 2 + 3 = 5.
          v = std::floor(static_cast<double>(s.index) / f.period) + f.base;
          break;
        case Behaviour::Toggle: {
          // Truncating t / period holds one hash draw, and so the on state, for each whole period.
          const double on =
              hash01(key, static_cast<std::uint64_t>(t / f.period)) < f.base ? 1.0 : 0.0;
          // A bitfield xors its chosen bit into the base while on: base 5 with scale 2 gives 7
          // when on and 5 when off.
          v = d.type == VarType::Bitfield
                  ? static_cast<double>(static_cast<std::int64_t>(f.base) ^
                                        static_cast<std::int64_t>(on * f.scale))
                  : on;
          break;
        }
      }
      // Negative values of int and char channels, such as from Drift or Linked, are written as
      // rounded magnitudes.
      if (d.type == VarType::Int || d.type == VarType::Char) v = std::round(std::abs(v));
      rec.set(d, v, e);
    }
  }
}

}  // namespace ibtgen
