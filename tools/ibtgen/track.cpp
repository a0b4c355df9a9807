// SPDX-License-Identifier: MIT
#include "track.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>

#include "rng.h"

namespace ibtgen {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kMinStraight = 35.0;      // shortest straight between two corners, m
constexpr double kTableStep = 0.5;         // spacing of the position table, m
constexpr double kIntegrationStep = 0.25;  // m, at most, between the points Simpson's rule sums

// The length: most tracks are of a Grand Prix's size, some are short club circuits.
constexpr double kShortChance = 0.12;
constexpr Interval kShortLength{1200.0, 1800.0};  // m
constexpr Interval kLength{1800.0, 6200.0};       // m
constexpr int kMaxAttempts = 100000;              // shapes drawn before a seed is given up

// The shape: a star-shaped polygon, stretched and turned, whose corners become the corners.
constexpr double kCornerSpacing = 430.0;  // m of track per corner, about
constexpr int kCornerCountJitter = 1;     // corners more or fewer than that
constexpr int kMinCorners = 5, kMaxCorners = 15;
// A corner's direction from the middle spreads about its even place by this share of the even
// angle between corners; its distance from the middle is drawn before the polygon is scaled.
constexpr double kAngleJitter = 0.7;
constexpr Interval kReach{0.55, 1.0};
constexpr double kPullInChance = 0.18;
constexpr Interval kPullIn{0.45, 0.7};  // of that distance, for a corner that turns the other way
constexpr Interval kAspect{1.0, 1.9};   // the stretch, long side over short side
constexpr double kClockwiseChance = 0.5;
// The perimeter over the target length: the corners' arcs cut the polygon's corners short.
constexpr double kPerimeterAllowance = 1.04;
// Turns, rad: a polygon corner that barely turns or folds back makes no corner.
constexpr double kMinTurn = 0.15, kMaxTurn = 2.95;
constexpr double kTurnTolerance = 1e-6;  // rad the turns may miss one full turn by

// The corners: hairpins, medium corners and fast sweepers (shares of the draw, radii in m), then
// radii shrunk until every straight is long enough.
constexpr double kHairpinShare = 0.3;
constexpr double kHairpinTurn = 2.3;  // rad: a turn this sharp is always a hairpin
constexpr Interval kHairpinRadius{12.0, 32.0};
constexpr double kHairpinOrMediumShare = 0.72;
constexpr Interval kMediumRadius{32.0, 95.0};
constexpr Interval kSweeperRadius{95.0, 260.0};
constexpr int kFitPasses = 200;
constexpr double kShrink = 0.88;     // radius kept in each pass
constexpr double kMinRadius = 11.0;  // m
// Easements (entry and exit, each): a share of the arc, clamped, and never more than 45 % of it.
constexpr double kEaseShare = 0.3;
constexpr double kMinEase = 4.0, kMaxEase = 80.0;  // m
constexpr double kMaxEaseShare = 0.45;
// The main straight, the longest: a share of the target length, clamped.
constexpr double kMainStraightShare = 0.12;
constexpr double kMinMainStraight = 250.0, kMaxMainStraight = 420.0;  // m

// Chicanes on long straights (angles in rad, lengths in m).
constexpr double kChicaneStraight = 380.0;  // shortest straight that may hold one
constexpr double kChicaneChance = 0.35;
constexpr Interval kChicaneAngle{0.35, 0.75};
constexpr Interval kChicaneRadius{14.0, 35.0};
constexpr Interval kChicaneGap{3.0, 15.0};
constexpr double kChicaneRoom = 120.0;  // left of the straight beyond two shortest straights

// Checks of the finished layout (m).
constexpr double kMaxClosingGap = 1.0;  // integration error where the lap closes
constexpr double kApartSample = 8.0;    // spacing of the points compared
constexpr double kApartAlong = 320.0;   // points this far apart along the lap ...
constexpr double kMinClearance = 34.0;  // ... are at least this far apart on the ground

// The pit lane (shares of the main straight, lengths in m).
constexpr double kPitRampShare = 0.18;  // the lane change, each way
constexpr double kMinPitRamp = 45.0, kMaxPitRamp = 90.0;
constexpr double kPitEntryAt = 0.04;
constexpr double kBoxAt = 0.30;
constexpr double kPitExitAt = 0.72;
constexpr Interval kPitWidth{10.0, 15.0};
constexpr double kFastPitLimitChance = 0.6;
constexpr double kFastPitLimit = 80.0, kSlowPitLimit = 60.0;  // km/h

// DRS zones: on the main straight (shares of it) and on the longest other straight, if long
// enough; each ends a little before its straight does.
constexpr double kMainDrsStart = 0.6;
constexpr double kDrsEndBefore = 10.0;       // m
constexpr double kOtherDrsStraight = 300.0;  // m
constexpr double kOtherDrsStart = 0.2;

struct Pose {
  double x = 0.0, y = 0.0, heading = 0.0;
};

double segment_heading(const Segment& g, double u) {
  return g.heading0 + g.k0 * u + (g.k1 - g.k0) * u * u / (2.0 * g.length);
}

/// Moves a pose along one segment (Simpson's rule on the exact heading).
Pose integrate(const Segment& g, Pose p) {
  const int n = std::max(2, 2 * static_cast<int>(std::ceil(g.length / (2.0 * kIntegrationStep))));
  const double h = g.length / n;
  Segment local = g;
  local.heading0 = p.heading;
  double sx = 0.0, sy = 0.0;
  for (int i = 0; i <= n; ++i) {
    const double w = (i == 0 || i == n) ? 1.0 : (i % 2 == 1 ? 4.0 : 2.0);
    const double a = segment_heading(local, i * h);
    sx += w * std::cos(a);
    sy += w * std::sin(a);
  }
  return Pose{p.x + sx * h / 3.0, p.y + sy * h / 3.0, segment_heading(local, g.length)};
}

/// Entry easement, constant arc and exit easement of a corner turning through angle.
std::vector<Segment> corner_segments(double angle, double radius, int index) {
  const double arc = std::abs(angle) * radius;
  const double ease =
      std::min(std::clamp(kEaseShare * arc, kMinEase, kMaxEase), kMaxEaseShare * arc);
  const double k = std::copysign(1.0 / radius, angle);
  std::vector<Segment> out(3);
  out[0] = Segment{0.0, ease, 0.0, k, 0.0, index, index};
  out[1] = Segment{0.0, arc - ease, k, k, 0.0, index, index};
  out[2] = Segment{0.0, ease, k, 0.0, 0.0, index, index};
  return out;
}

/// Distance from a corner's start to the intersection of its entry and exit tangents. The corner
/// is symmetric, so the exit tangent is as long.
double corner_tangent(double angle, double radius) {
  Pose p;
  for (const Segment& g : corner_segments(angle, radius, 0)) p = integrate(g, p);
  return p.x - p.y * std::cos(angle) / std::sin(angle);
}

struct Vec {
  double x = 0.0, y = 0.0;
};

}  // namespace

/// One try at a track of about target_length metres, built up in steps over the drawn shape.
/// Each step returns false when the shape does not fit; attempt() gives nothing then.
struct TrackBuilder {
  static std::optional<Track> attempt(Rng& rng, double target_length);

  // Chicanes on some long straights: left-right-left (or the mirror), symmetric, so the track
  // leaves on the line it came in on and the layout still closes.
  struct Chicane {
    double angle = 0.0, radius = 0.0, gap = 0.0, reach = 0.0;  // reach: length along the straight
  };

  // The line lies this share along the main straight.
  static constexpr double kLineAt = 0.42;

  TrackBuilder(Rng& r, double target) : rng(r), target_length(target) {}

  void draw_polygon();
  bool find_turns();
  bool fit_corners();
  void place_chicanes();
  void lay_segments();
  bool build_position_table();
  bool well_apart() const;
  void add_pit_lane();
  void add_drs_zones();

  const Vec& at(int k) const { return poly[static_cast<std::size_t>((k % n + n) % n)]; }
  /// Length of the straight from corner k to corner k + 1.
  double straight(int k) const {
    const auto i = static_cast<std::size_t>(k), j = static_cast<std::size_t>((k + 1) % n);
    return edge[i] - tangent[i] - tangent[j];
  }
  void add(Segment g);
  void add_straight(double len);
  void add_corner(double turn, double r);

  Rng& rng;
  double target_length;
  int n = 0;
  std::vector<Vec> poly;
  // Per corner k of the polygon; edge k runs from corner k to corner k + 1.
  std::vector<double> angle, edge, edge_dir, radius, tangent;
  std::vector<Chicane> chicane;
  double total_turn = 0.0;
  int main_edge = 0;  // the polygon edge that holds the main straight
  double main_length = 0.0;
  Track t;
};

std::optional<Track> TrackBuilder::attempt(Rng& rng, double target_length) {
  TrackBuilder b(rng, target_length);
  b.draw_polygon();
  if (!b.find_turns() || !b.fit_corners()) return std::nullopt;
  b.place_chicanes();
  b.lay_segments();
  if (!b.build_position_table() || !b.well_apart()) return std::nullopt;
  b.add_pit_lane();
  b.add_drs_zones();
  return std::move(b.t);
}

// A star-shaped polygon whose corners become the track's corners.
void TrackBuilder::draw_polygon() {
  n = std::clamp(static_cast<int>(std::lround(target_length / kCornerSpacing)) +
                     rng.range(-kCornerCountJitter, kCornerCountJitter),
                 kMinCorners, kMaxCorners);
  const double phase = rng.uniform(0.0, 2.0 * kPi);
  const double aspect = rng.uniform(kAspect);
  const double tilt = rng.uniform(0.0, 2.0 * kPi);
  poly.assign(static_cast<std::size_t>(n), Vec{});
  for (int k = 0; k < n; ++k) {
    const double a = phase + (k + kAngleJitter * (rng.uniform() - 0.5)) * 2.0 * kPi / n;
    double r = rng.uniform(kReach);
    if (rng.chance(kPullInChance)) r *= rng.uniform(kPullIn);
    const double x = r * std::cos(a) * aspect, y = r * std::sin(a);
    poly[static_cast<std::size_t>(k)] =
        Vec{x * std::cos(tilt) - y * std::sin(tilt), x * std::sin(tilt) + y * std::cos(tilt)};
  }
  if (rng.chance(kClockwiseChance)) {
    for (Vec& v : poly) v.y = -v.y;
  }
  double perimeter = 0.0;
  for (int k = 0; k < n; ++k) perimeter += std::hypot(at(k + 1).x - at(k).x, at(k + 1).y - at(k).y);
  const double scale = target_length * kPerimeterAllowance / perimeter;
  for (Vec& v : poly) v = Vec{v.x * scale, v.y * scale};
}

// Turn at every corner; edge k runs from corner k to corner k + 1.
bool TrackBuilder::find_turns() {
  const auto size = static_cast<std::size_t>(n);
  angle.assign(size, 0.0);
  edge.assign(size, 0.0);
  edge_dir.assign(size, 0.0);
  for (int k = 0; k < n; ++k) {
    const Vec a = at(k - 1), b = at(k), c = at(k + 1);
    const double ux = b.x - a.x, uy = b.y - a.y, vx = c.x - b.x, vy = c.y - b.y;
    const double turn = std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
    if (std::abs(turn) < kMinTurn || std::abs(turn) > kMaxTurn) return false;
    angle[static_cast<std::size_t>(k)] = turn;
    edge[static_cast<std::size_t>(k)] = std::hypot(vx, vy);
    edge_dir[static_cast<std::size_t>(k)] = std::atan2(vy, vx);
    total_turn += turn;
  }
  return std::abs(std::abs(total_turn) - 2.0 * kPi) <= kTurnTolerance;  // else not simple
}

// Corner radii: hairpins, medium corners and fast sweepers; then shrink until the straights fit.
bool TrackBuilder::fit_corners() {
  radius.assign(static_cast<std::size_t>(n), 0.0);
  tangent.assign(static_cast<std::size_t>(n), 0.0);
  for (int k = 0; k < n; ++k) {
    const double turn = std::abs(angle[static_cast<std::size_t>(k)]);
    const double kind = rng.uniform();
    double r;
    if (kind < kHairpinShare || turn > kHairpinTurn) {
      r = rng.uniform(kHairpinRadius);
    } else if (kind < kHairpinOrMediumShare) {
      r = rng.uniform(kMediumRadius);
    } else {
      r = rng.uniform(kSweeperRadius);
    }
    radius[static_cast<std::size_t>(k)] = r;
    tangent[static_cast<std::size_t>(k)] = corner_tangent(angle[static_cast<std::size_t>(k)], r);
  }
  for (int pass = 0; pass < kFitPasses; ++pass) {
    bool fits = true;
    for (int k = 0; k < n; ++k) {
      if (straight(k) >= kMinStraight) continue;
      fits = false;
      const auto i = static_cast<std::size_t>(k), j = static_cast<std::size_t>((k + 1) % n);
      const std::size_t shrink = tangent[i] >= tangent[j] ? i : j;
      radius[shrink] *= kShrink;
      if (radius[shrink] < kMinRadius) return false;
      tangent[shrink] = corner_tangent(angle[shrink], radius[shrink]);
    }
    if (fits) break;
  }
  main_edge = 0;
  for (int k = 0; k < n; ++k) {
    if (straight(k) < kMinStraight) return false;
    if (straight(k) > straight(main_edge)) main_edge = k;
  }
  main_length = straight(main_edge);
  return main_length >=
         std::clamp(kMainStraightShare * target_length, kMinMainStraight, kMaxMainStraight);
}

void TrackBuilder::place_chicanes() {
  chicane.assign(static_cast<std::size_t>(n), Chicane{});
  for (int k = 0; k < n; ++k) {
    if (k == main_edge || straight(k) < kChicaneStraight || !rng.chance(kChicaneChance)) continue;
    Chicane ch{std::copysign(rng.uniform(kChicaneAngle), rng.uniform() - 0.5),
               rng.uniform(kChicaneRadius), rng.uniform(kChicaneGap), 0.0};
    Pose p;
    auto run = [&](const std::vector<Segment>& parts) {
      for (const Segment& g : parts) p = integrate(g, p);
    };
    run(corner_segments(ch.angle, ch.radius, 0));
    run({Segment{0.0, ch.gap, 0.0, 0.0, 0.0, -1, 0}});
    run(corner_segments(-2.0 * ch.angle, ch.radius, 0));
    run({Segment{0.0, ch.gap, 0.0, 0.0, 0.0, -1, 0}});
    run(corner_segments(ch.angle, ch.radius, 0));
    ch.reach = p.x;
    if (straight(k) - ch.reach >= 2.0 * kMinStraight + kChicaneRoom)
      chicane[static_cast<std::size_t>(k)] = ch;
  }
}

void TrackBuilder::add(Segment g) {
  g.start = t.segments_.empty() ? 0.0 : t.segments_.back().start + t.segments_.back().length;
  g.heading0 = t.segments_.empty() ? edge_dir[static_cast<std::size_t>(main_edge)]
                                   : t.segments_.back().heading0 +
                                         0.5 * (t.segments_.back().k0 + t.segments_.back().k1) *
                                             t.segments_.back().length;
  t.segments_.push_back(g);
}

void TrackBuilder::add_straight(double len) {
  add(Segment{0.0, len, 0.0, 0.0, 0.0, -1, static_cast<int>(t.corners_.size())});
}

void TrackBuilder::add_corner(double turn, double r) {
  const int index = static_cast<int>(t.corners_.size());
  Corner corner;
  corner.angle = turn;
  corner.radius = r;
  const std::vector<Segment> parts = corner_segments(turn, r, index);
  corner.start = t.segments_.back().start + t.segments_.back().length;
  corner.apex = corner.start + parts[0].length + 0.5 * parts[1].length;
  for (const Segment& g : parts) add(g);
  corner.end = t.segments_.back().start + t.segments_.back().length;
  t.corners_.push_back(corner);
}

// Segments in driving order from the line.
void TrackBuilder::lay_segments() {
  add_straight((1.0 - kLineAt) * main_length);
  for (int c = 0; c < n; ++c) {
    const int k = (main_edge + 1 + c) % n;
    const auto ki = static_cast<std::size_t>(k);
    add_corner(angle[ki], radius[ki]);
    if (k == main_edge) {
      add_straight(kLineAt * main_length);
    } else if (const Chicane& ch = chicane[ki]; ch.reach > 0.0) {
      const double half = 0.5 * (straight(k) - ch.reach);
      add_straight(half);
      add_corner(ch.angle, ch.radius);
      add_straight(ch.gap);
      add_corner(-2.0 * ch.angle, ch.radius);
      add_straight(ch.gap);
      add_corner(ch.angle, ch.radius);
      add_straight(half);
    } else {
      add_straight(straight(k));
    }
  }
  for (Segment& g : t.segments_) {
    if (g.next_corner >= static_cast<int>(t.corners_.size()))
      g.next_corner = 0;  // after the last corner: the first
  }
  t.length_ = t.segments_.back().start + t.segments_.back().length;
  t.turn_sign_ = total_turn > 0.0 ? 1.0 : -1.0;
}

// Position table; the tiny closing error of the integration is spread along the lap.
bool TrackBuilder::build_position_table() {
  const int steps = static_cast<int>(std::ceil(t.length_ / kTableStep));
  t.table_step_ = t.length_ / steps;
  t.xs_.assign(static_cast<std::size_t>(steps) + 1, 0.0);
  t.ys_.assign(static_cast<std::size_t>(steps) + 1, 0.0);
  for (int i = 1; i <= steps; ++i) {
    const double a = (i - 1) * t.table_step_, b = i * t.table_step_, m = 0.5 * (a + b);
    const double ha = t.heading_at(a), hm = t.heading_at(m),
                 hb = t.heading_at(std::min(b, t.length_));
    const auto ii = static_cast<std::size_t>(i);
    t.xs_[ii] =
        t.xs_[ii - 1] + t.table_step_ / 6.0 * (std::cos(ha) + 4.0 * std::cos(hm) + std::cos(hb));
    t.ys_[ii] =
        t.ys_[ii - 1] + t.table_step_ / 6.0 * (std::sin(ha) + 4.0 * std::sin(hm) + std::sin(hb));
  }
  const double gap_x = t.xs_.back(), gap_y = t.ys_.back();
  if (std::hypot(gap_x, gap_y) > kMaxClosingGap) return false;
  for (int i = 0; i <= steps; ++i) {
    const auto ii = static_cast<std::size_t>(i);
    t.xs_[ii] -= gap_x * i / steps;
    t.ys_[ii] -= gap_y * i / steps;
  }
  return true;
}

// Parts of the track that are far apart along the lap must be well apart on the ground.
bool TrackBuilder::well_apart() const {
  const double sample = kApartSample;
  const int count = static_cast<int>(t.length_ / sample);
  std::vector<std::pair<double, double>> pts;
  for (int i = 0; i < count; ++i) pts.push_back(t.position_at(i * sample));
  for (int i = 0; i < count; ++i) {
    for (int j = i + 1; j < count; ++j) {
      const double along = std::min((j - i) * sample, t.length_ - (j - i) * sample);
      if (along < kApartAlong) continue;
      const auto& p = pts[static_cast<std::size_t>(i)];
      const auto& q = pts[static_cast<std::size_t>(j)];
      if (std::hypot(p.first - q.first, p.second - q.second) < kMinClearance) return false;
    }
  }
  return true;
}

// Pit lane beside the main straight; the box lies before the line.
void TrackBuilder::add_pit_lane() {
  PitLane& pit = t.pit_;
  pit.straight_length = main_length;
  pit.straight_start = t.length_ - kLineAt * main_length;
  const double ramp = std::clamp(kPitRampShare * main_length, kMinPitRamp, kMaxPitRamp);
  pit.entry_begin = kPitEntryAt * main_length;
  pit.entry_end = pit.entry_begin + ramp;
  pit.box = t.length_ - (kLineAt - kBoxAt) * main_length;
  pit.exit_end = kPitExitAt * main_length;
  pit.exit_begin = pit.exit_end - ramp;
  pit.width = t.turn_sign_ * rng.uniform(kPitWidth);
  pit.speed_limit = rng.chance(kFastPitLimitChance) ? kFastPitLimit / 3.6 : kSlowPitLimit / 3.6;
}

// DRS zones: the main straight after the pit exit, and a second long straight if there is one.
void TrackBuilder::add_drs_zones() {
  t.drs_zones_.emplace_back((kMainDrsStart - kLineAt) * main_length,
                            (1.0 - kLineAt) * main_length - kDrsEndBefore);
  double best_other = 0.0;
  std::size_t best_segment = 0;
  for (std::size_t i = 1; i + 1 < t.segments_.size(); ++i) {
    const Segment& g = t.segments_[i];
    if (g.corner < 0 && g.length > best_other) {
      best_other = g.length;
      best_segment = i;
    }
  }
  if (best_other >= kOtherDrsStraight) {
    const Segment& g = t.segments_[best_segment];
    t.drs_zones_.emplace_back(g.start + kOtherDrsStart * g.length,
                              g.start + g.length - kDrsEndBefore);
  }
}

double Track::wrap(double s) const {
  double r = std::fmod(s, length_);
  if (r < 0.0) r += length_;
  return r >= length_ ? 0.0 : r;
}

int Track::segment_at(double s) const {
  const auto it = std::upper_bound(segments_.begin(), segments_.end(), s,
                                   [](double v, const Segment& g) { return v < g.start; });
  return std::max(0, static_cast<int>(it - segments_.begin()) - 1);
}

double Track::heading_at(double s) const {
  const Segment& g = segments_[static_cast<std::size_t>(segment_at(s))];
  return segment_heading(g, std::clamp(s - g.start, 0.0, g.length));
}

double Track::curvature_at(double s) const {
  const Segment& g = segments_[static_cast<std::size_t>(segment_at(s))];
  const double u = std::clamp(s - g.start, 0.0, g.length);
  return g.k0 + (g.k1 - g.k0) * u / g.length;
}

std::pair<double, double> Track::position_at(double s) const {
  const double pos = wrap(s) / table_step_;
  const auto i = std::min(static_cast<std::size_t>(pos), xs_.size() - 2);
  const double f = pos - static_cast<double>(i);
  return {xs_[i] + (xs_[i + 1] - xs_[i]) * f, ys_[i] + (ys_[i + 1] - ys_[i]) * f};
}

double Track::straight_station(double s) const {
  const double u =
      s >= pit_.straight_start ? s - pit_.straight_start : s + (length_ - pit_.straight_start);
  return u <= pit_.straight_length ? u : -1.0;
}

std::pair<double, double> Track::pit_offset(double s) const {
  const double u = straight_station(s);
  if (u < pit_.entry_begin || u > pit_.exit_end) return {0.0, 0.0};
  const double w = pit_.width;
  if (u < pit_.entry_end) {
    const double ramp = pit_.entry_end - pit_.entry_begin, x = (u - pit_.entry_begin) / ramp;
    return {w * x * x * (3.0 - 2.0 * x), w * 6.0 * x * (1.0 - x) / ramp};
  }
  if (u > pit_.exit_begin) {
    const double ramp = pit_.exit_end - pit_.exit_begin, x = (u - pit_.exit_begin) / ramp;
    return {w * (1.0 - x * x * (3.0 - 2.0 * x)), -w * 6.0 * x * (1.0 - x) / ramp};
  }
  return {w, 0.0};
}

bool Track::in_pit_lane(double s) const {
  const double u = straight_station(s);
  return u >= pit_.entry_begin && u <= pit_.exit_end;
}

Track generate_track(std::uint64_t seed) {
  Rng rng(stream_key(seed, "track"));
  const double target = rng.chance(kShortChance) ? rng.uniform(kShortLength) : rng.uniform(kLength);
  for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
    if (std::optional<Track> t = TrackBuilder::attempt(rng, target)) return std::move(*t);
  }
  throw std::runtime_error("no track layout found for this seed");
}

}  // namespace ibtgen
