// SPDX-License-Identifier: MIT
#pragma once
// A closed race track: straights and left and right corners joined by easements, with a pit lane
// beside the main straight. Positions along the track are lap distances s in metres, 0 at the
// start/finish line, increasing in the driving direction. Headings are radians counter-clockwise
// from the x axis (east), so that stepping cos/sin of the heading traces the track.

#include <cstdint>
#include <utility>
#include <vector>

namespace ibtgen {

/// A stretch of track whose curvature changes linearly from k0 to k1 (1/m, positive turns left).
struct Segment {
  double start = 0.0;  // lap distance of its beginning
  double length = 0.0;
  double k0 = 0.0;
  double k1 = 0.0;
  double heading0 = 0.0;  // heading at its beginning (unwrapped along the lap)
  int corner = -1;        // index of the corner it belongs to, -1 on a straight
  int next_corner = 0;    // the corner this segment belongs to or leads into
};

struct Corner {
  double angle = 0.0;   // signed turn, radians
  double radius = 0.0;  // tightest radius, m
  double start = 0.0;   // lap distance where the corner begins to turn
  double apex = 0.0;    // lap distance of the middle of the corner
  double end = 0.0;     // lap distance where the track is straight again
};

/// The pit lane runs beside the main straight, offset sideways to the inside of the track. Its
/// stations are measured along the main straight (u, metres from the straight's start).
struct PitLane {
  double straight_start = 0.0;  // lap distance of the main straight's start
  double straight_length = 0.0;
  double entry_begin = 0.0, entry_end = 0.0;  // u of the lane change into the pit lane
  double exit_begin = 0.0, exit_end = 0.0;    // u of the lane change back onto the track
  double box = 0.0;                           // lap distance of the car's box (before the line)
  double width = 0.0;                         // sideways offset of the pit lane, + to the left
  double speed_limit = 0.0;                   // m/s
};

class Track {
 public:
  double length() const { return length_; }
  /// +1 when the track runs counter-clockwise, -1 clockwise.
  double turn_sign() const { return turn_sign_; }
  const std::vector<Segment>& segments() const { return segments_; }
  const std::vector<Corner>& corners() const { return corners_; }
  const PitLane& pit() const { return pit_; }
  /// DRS zones as lap-distance ranges [first, second), none of them across the line.
  const std::vector<std::pair<double, double>>& drs_zones() const { return drs_zones_; }

  /// Lap distance s folded into [0, length).
  double wrap(double s) const;
  /// The segment index at lap distance s (in [0, length)).
  int segment_at(double s) const;
  /// Heading of the centre line (unwrapped: from the start heading to start + 2 pi turn_sign).
  double heading_at(double s) const;
  double curvature_at(double s) const;
  /// Position of the centre line.
  std::pair<double, double> position_at(double s) const;
  /// Main-straight station u of lap distance s, or a negative value off the main straight.
  double straight_station(double s) const;
  /// Sideways offset of the pit lane at lap distance s, and its slope d(offset)/ds.
  std::pair<double, double> pit_offset(double s) const;
  /// True when s lies between the start of the pit entry and the end of the pit exit.
  bool in_pit_lane(double s) const;

  friend struct TrackBuilder;

 private:
  double length_ = 0.0;
  double turn_sign_ = 1.0;
  std::vector<Segment> segments_;
  std::vector<Corner> corners_;
  PitLane pit_;
  std::vector<std::pair<double, double>> drs_zones_;
  double table_step_ = 0.0;
  std::vector<double> xs_, ys_;  // centre-line positions every table_step_ metres
};

/// A random closed track, the same for the same seed.
Track generate_track(std::uint64_t seed);

}  // namespace ibtgen
