// SPDX-License-Identifier: MIT
#include "sesscan/session_document.h"

namespace sesscan {

using ibt::JsonValue;

// The lap is taken by value so its rows can be moved into the samples array instead of copied.
// Members are set in ascending key order (braking_zones, lap_number, lap_time_ms, samples,
// sector_times, summary), the same order the session and top-level objects use.
JsonValue lap_object(LapAnalysis lap) {
  JsonValue o = JsonValue::object();
  // Six is the most members a lap object gets; it has five when sector_times is left out.
  o.reserve(6);
  o.set("braking_zones", braking_zones_json(lap.zones));
  o.set("lap_number", JsonValue::sint(lap.span.lap_number));
  o.set("lap_time_ms", JsonValue::uint(ibt::span_lap_time_ms(lap.span)));
  // The custom value takes ownership of the encoded rows, so `lap.rows` is left empty after this
  // line.
  o.set("samples", JsonValue::custom(std::make_unique<SampleArray>(std::move(lap.rows))));
  // compute_sector_times returns an empty vector for a lap without samples or with fewer than two
  // boundaries; such a lap has no sector_times member at all rather than an empty array.
  if (!lap.sector_times.empty()) {
    JsonValue sectors = JsonValue::array();
    sectors.reserve(lap.sector_times.size());
    for (std::uint32_t t : lap.sector_times) sectors.push_back(JsonValue::uint(t));
    o.set("sector_times", std::move(sectors));
  }
  o.set("summary", summary_json(lap.summary));
  return o;
}

// One object per zone, in the order the zones are given; an empty vector gives an empty array.
// Unlike the other objects here, the members follow the zone's field order, not key order.
JsonValue braking_zones_json(const std::vector<BrakingZone>& zones) {
  JsonValue array = JsonValue::array();
  array.reserve(zones.size());
  for (const BrakingZone& z : zones) {
    JsonValue o = JsonValue::object();
    o.set("zoneNumber", JsonValue::uint(z.zoneNumber));
    o.set("startDistPct", JsonValue::f32(z.startDistPct));
    o.set("endDistPct", JsonValue::f32(z.endDistPct));
    o.set("maxBrake", JsonValue::f32(z.maxBrake));
    o.set("peakBrakeDistPct", JsonValue::f32(z.peakBrakeDistPct));
    o.set("entrySpeed", JsonValue::f32(z.entrySpeed));
    o.set("minSpeed", JsonValue::f32(z.minSpeed));
    o.set("exitSpeed", JsonValue::f32(z.exitSpeed));
    o.set("duration", JsonValue::f32(z.duration));
    o.set("initialBrakeDistPct", JsonValue::f32(z.initialBrakeDistPct));
    o.set("trailBrakeDistPct", JsonValue::f32(z.trailBrakeDistPct));
    o.set("avgInitialBrake", JsonValue::f32(z.avgInitialBrake));
    o.set("avgTrailBrake", JsonValue::f32(z.avgTrailBrake));
    o.set("mrpDistPct", JsonValue::f32(z.mrpDistPct));
    o.set("mrpYawRate", JsonValue::f32(z.mrpYawRate));
    o.set("mrpSpeed", JsonValue::f32(z.mrpSpeed));
    o.set("mrpBrake", JsonValue::f32(z.mrpBrake));
    o.set("mrpThrottle", JsonValue::f32(z.mrpThrottle));
    o.set("decelRateAvg", JsonValue::f32(z.decelRateAvg));
    o.set("decelRatePeak", JsonValue::f32(z.decelRatePeak));
    o.set("peakLatG", JsonValue::f32(z.peakLatG));
    o.set("peakLongG", JsonValue::f32(z.peakLongG));
    o.set("absActivationPct", JsonValue::f32(z.absActivationPct));
    o.set("tcActivationPct", JsonValue::f32(z.tcActivationPct));
    o.set("steeringAtMrp", JsonValue::f32(z.steeringAtMrp));
    o.set("peakSteering", JsonValue::f32(z.peakSteering));
    // The two gears are written as signed integers and the change count as an unsigned one; every
    // other zone member is a 32-bit float.
    o.set("gearAtEntry", JsonValue::sint(z.gearAtEntry));
    o.set("gearAtExit", JsonValue::sint(z.gearAtExit));
    o.set("gearChanges", JsonValue::uint(z.gearChanges));
    array.push_back(std::move(o));
  }
  return array;
}

JsonValue summary_json(const LapSummary& summary) {
  JsonValue o = JsonValue::object();
  o.set("avgSpeed", JsonValue::f32(summary.avgSpeed));
  o.set("maxSpeed", JsonValue::f32(summary.maxSpeed));
  o.set("maxRpm", JsonValue::f32(summary.maxRpm));
  o.set("maxBrake", JsonValue::f32(summary.maxBrake));
  o.set("maxThrottle", JsonValue::f32(summary.maxThrottle));
  o.set("maxLatG", JsonValue::f32(summary.maxLatG));
  o.set("maxLongG", JsonValue::f32(summary.maxLongG));
  o.set("fuelUsed", JsonValue::f32(summary.fuelUsed));
  // sampleCount is the summary's only integer member.
  o.set("sampleCount", JsonValue::uint(summary.sampleCount));
  o.set("startFuel", JsonValue::f32(summary.startFuel));
  o.set("endFuel", JsonValue::f32(summary.endFuel));
  return o;
}

// Points keep their lap order and are written with x and y as doubles and distPct as a float, so
// an outline of about 800 points gives as many small objects.
JsonValue track_outline_json(const TrackOutline& outline) {
  JsonValue bounds = JsonValue::object();
  bounds.set("minX", JsonValue::f64(outline.bounds.minX));
  bounds.set("minY", JsonValue::f64(outline.bounds.minY));
  bounds.set("maxX", JsonValue::f64(outline.bounds.maxX));
  bounds.set("maxY", JsonValue::f64(outline.bounds.maxY));
  bounds.set("width", JsonValue::f64(outline.bounds.width));
  bounds.set("height", JsonValue::f64(outline.bounds.height));

  JsonValue points = JsonValue::array();
  points.reserve(outline.points.size());
  for (const OutlinePoint& p : outline.points) {
    JsonValue o = JsonValue::object();
    o.set("x", JsonValue::f64(p.x));
    o.set("y", JsonValue::f64(p.y));
    o.set("distPct", JsonValue::f32(p.distPct));
    points.push_back(std::move(o));
  }

  JsonValue o = JsonValue::object();
  o.set("bounds", std::move(bounds));
  o.set("points", std::move(points));
  // build_track_outline leaves trackConfig unset for an empty config, and the header gives
  // string-or-null for this member.
  o.set("trackConfig", JsonValue::optional_string(outline.trackConfig));
  o.set("trackId", JsonValue::sint(outline.trackId));
  return o;
}

namespace {

// Turns an empty session string into null, so track_config is never written as "".
JsonValue optional_text(const std::string& text) {
  return text.empty() ? JsonValue::null() : JsonValue::string(text);
}

}  // namespace

// Eleven session members are reserved and set in ascending key order. best_lap_time_ms is null
// when the caller has no best time, and the top-level object gets track_outline only when an
// outline was built.
JsonValue build_session_document(const ibt::SessionMeta& meta, std::vector<LapAnalysis> laps,
                                 std::uint64_t total_laps,
                                 std::optional<std::uint32_t> best_lap_time_ms,
                                 const std::optional<TrackOutline>& outline) {
  JsonValue session = JsonValue::object();
  session.reserve(11);
  session.set("air_temp_c", JsonValue::f32(meta.air_temp_c));
  session.set("best_lap_time_ms",
              best_lap_time_ms ? JsonValue::uint(*best_lap_time_ms) : JsonValue::null());
  session.set("car_id", JsonValue::sint(meta.car_id));
  session.set("car_name", JsonValue::string(meta.car_name));
  session.set("session_type", JsonValue::string(meta.session_type));
  session.set("total_laps", JsonValue::uint(total_laps));
  session.set("track_config", optional_text(meta.track_config));
  session.set("track_id", JsonValue::sint(meta.track_id));
  session.set("track_length_km", JsonValue::f32(meta.track_length_km));
  session.set("track_name", JsonValue::string(meta.track_name));
  session.set("track_temp_c", JsonValue::f32(meta.track_temp_c));

  JsonValue lap_objects = JsonValue::array();
  lap_objects.reserve(laps.size());
  // Each lap is moved out of the by-value vector, so its rows reach the document without a copy.
  for (LapAnalysis& lap : laps) lap_objects.push_back(lap_object(std::move(lap)));

  JsonValue doc = JsonValue::object();
  doc.set("laps", std::move(lap_objects));
  doc.set("session", std::move(session));
  if (outline) doc.set("track_outline", track_outline_json(*outline));
  return doc;
}

}  // namespace sesscan
