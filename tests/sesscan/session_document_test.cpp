// SPDX-License-Identifier: MIT
// The session document assembled from plain results, compared with its text written out by hand.

#include "sesscan/session_document.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "ibt/json_writer.h"

namespace sesscan {
namespace {

// NaN fields are written as null in the document.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// car_id -1 is written as is. A NaN track temperature becomes null, while an air temperature left
// unset prints as 0.0. An unset track_config becomes null.
ibt::SessionMeta wide_ring() {
  ibt::SessionMeta meta;
  meta.track_name = "Wide Ring";
  meta.track_id = 7;
  meta.track_length_km = 5.2f;
  meta.car_id = -1;
  meta.session_type = "Race";
  meta.track_temp_c = kNaN;
  return meta;
}

/// A lap whose span holds no record: no samples, zones or sector times, a summary of zeros.
LapAnalysis lap_without_samples() {
  LapAnalysis lap;
  // The lap time is the difference of the first two values in milliseconds, here 10.5 s = 10500
  // ms. The last value, 1, is the lap number.
  lap.span = ibt::LapSpan{0.0, 10.5, 0, 0, 1};
  return lap;
}

/// A lap with one sample, one braking zone and two sector times; the same lap number as the lap
/// before it (two spans can share one).
LapAnalysis lap_with_everything() {
  LapAnalysis lap;
  // (101.0 - 10.5) s gives this lap's 90500 ms.
  lap.span = ibt::LapSpan{10.5, 101.0, 0, 1, 1};
  SampleRow row;
  // kGps makes the row carry lt and ln. Fields never set on the row are written as 0.
  row.present = SampleRow::kGps;
  row.lt = 52078600;
  row.ln = -1018800;
  row.s = 12.5f;
  row.d = 5000;
  row.fl = 24;
  lap.rows.push_back(row);
  // A NaN mrpYawRate is written as null. gearChanges 255 and gearAtEntry -1 print unchanged.
  lap.zones.push_back(BrakingZone{
      .zoneNumber = 3,
      .startDistPct = 0.25f,
      .endDistPct = 0.5f,
      .maxBrake = 0.75f,
      .peakBrakeDistPct = 1.0f,
      .entrySpeed = 1.25f,
      .minSpeed = 1.5f,
      .exitSpeed = 1.75f,
      .duration = 2.0f,
      .initialBrakeDistPct = 2.25f,
      .trailBrakeDistPct = 2.5f,
      .avgInitialBrake = 2.75f,
      .avgTrailBrake = 3.0f,
      .mrpDistPct = 3.25f,
      .mrpYawRate = kNaN,
      .mrpSpeed = 3.5f,
      .mrpBrake = 3.75f,
      .mrpThrottle = 4.0f,
      .decelRateAvg = 4.25f,
      .decelRatePeak = 4.5f,
      .peakLatG = 4.75f,
      .peakLongG = 5.0f,
      .absActivationPct = 5.25f,
      .tcActivationPct = 5.5f,
      .steeringAtMrp = 5.75f,
      .peakSteering = 6.0f,
      .gearAtEntry = -1,
      .gearAtExit = 2,
      .gearChanges = 255,
  });
  // maxLongG 0.3f prints at double width as 0.30000001192092896.
  lap.summary = LapSummary{.avgSpeed = 45.5f,
                           .maxSpeed = 60.25f,
                           .maxRpm = 7000.0f,
                           .maxBrake = 1.0f,
                           .maxThrottle = 0.75f,
                           .maxLatG = 1.5f,
                           .maxLongG = 0.3f,
                           .fuelUsed = 0.5f,
                           .sampleCount = 1,
                           .startFuel = 20.5f,
                           .endFuel = 20.0f};
  // Because sector times are present, the lap gets a sector_times member. The first lap, which has
  // none, gets no such member.
  lap.sector_times = {30000, 60500};
  return lap;
}

TrackOutline outline() {
  TrackOutline o;
  // Each point's distPct float is widened the same way, so 0.3f prints as 0.30000001192092896.
  o.points = {{0.0, 1.0, 0.0f}, {0.5, 0.25, 0.3f}};
  o.bounds = OutlineBounds{-10.5, -2.0, 89.5, 48.0, 100.0, 50.0};
  o.trackId = 7;
  return o;
}

TEST(SessionDocument, LapsSessionAndOutline) {
  std::vector<LapAnalysis> laps;
  laps.push_back(lap_without_samples());
  laps.push_back(lap_with_everything());
  // Total laps and the best lap time are passed in, not worked out from the laps given.
  const ibt::JsonValue doc =
      build_session_document(wide_ring(), std::move(laps), 2, 90500, outline());
  const std::string zero_summary =
      R"({"avgSpeed":0.0,"endFuel":0.0,"fuelUsed":0.0,"maxBrake":0.0,"maxLatG":0.0,)"
      R"("maxLongG":0.0,"maxRpm":0.0,"maxSpeed":0.0,"maxThrottle":0.0,"sampleCount":0,)"
      R"("startFuel":0.0})";
  const std::string expected =
      R"({"laps":[)"
      // No sector times: no member for them.
      R"({"braking_zones":[],"lap_number":1,"lap_time_ms":10500,"samples":[],"summary":)" +
      zero_summary +
      "},"
      R"({"braking_zones":[{"absActivationPct":5.25,"avgInitialBrake":2.75,"avgTrailBrake":3.0,)"
      R"("decelRateAvg":4.25,"decelRatePeak":4.5,"duration":2.0,"endDistPct":0.5,)"
      R"("entrySpeed":1.25,"exitSpeed":1.75,"gearAtEntry":-1,"gearAtExit":2,"gearChanges":255,)"
      R"("initialBrakeDistPct":2.25,"maxBrake":0.75,"minSpeed":1.5,"mrpBrake":3.75,)"
      R"("mrpDistPct":3.25,"mrpSpeed":3.5,"mrpThrottle":4.0,"mrpYawRate":null,)"
      R"("peakBrakeDistPct":1.0,"peakLatG":4.75,"peakLongG":5.0,"peakSteering":6.0,)"
      R"("startDistPct":0.25,"steeringAtMrp":5.75,"tcActivationPct":5.5,)"
      R"("trailBrakeDistPct":2.5,"zoneNumber":3}],)"
      R"("lap_number":1,"lap_time_ms":90500,)"
      R"("samples":[{"b":0,"d":5000,"fl":24,"g":0,"la":0,"ln":-1018800,"lo":0,"lt":52078600,)"
      R"("r":0,"s":12.5,"st":0,"th":0,"ts":0}],)"
      R"("sector_times":[30000,60500],)"
      R"("summary":{"avgSpeed":45.5,"endFuel":20.0,"fuelUsed":0.5,"maxBrake":1.0,"maxLatG":1.5,)"
      R"("maxLongG":0.30000001192092896,"maxRpm":7000.0,"maxSpeed":60.25,"maxThrottle":0.75,)"
      R"("sampleCount":1,"startFuel":20.5}}],)"
      R"("session":{"air_temp_c":0.0,"best_lap_time_ms":90500,"car_id":-1,"car_name":"",)"
      R"("session_type":"Race","total_laps":2,"track_config":null,"track_id":7,)"
      R"("track_length_km":5.199999809265137,"track_name":"Wide Ring","track_temp_c":null},)"
      R"("track_outline":{"bounds":{"height":50.0,"maxX":89.5,"maxY":48.0,"minX":-10.5,)"
      R"("minY":-2.0,"width":100.0},"points":[{"distPct":0.0,"x":0.0,"y":1.0},)"
      R"({"distPct":0.30000001192092896,"x":0.5,"y":0.25}],"trackConfig":null,"trackId":7}})";
  // An indent of 0 gives the compact form. Members are sorted at every level.
  EXPECT_EQ(ibt::json_text(doc, 0), expected);
}

// A recording without a valid lap: an empty laps array, no best lap time, no outline; as sesscan
// writes it.
TEST(SessionDocument, NoLapsInThePrettyForm) {
  ibt::SessionMeta meta = wide_ring();
  meta.track_config = "Oval";
  meta.car_name = "Roadster";
  meta.car_id = 12;
  meta.session_type = "Practice";
  meta.air_temp_c = 21.5f;
  meta.track_length_km = 0.0f;
  meta.track_temp_c = 0.0f;
  // A missing best lap time is written as null. A missing outline leaves out the track_outline
  // member entirely.
  const ibt::JsonValue doc = build_session_document(meta, {}, 0, std::nullopt, std::nullopt);
  // An indent of 2 gives the pretty form that sesscan writes.
  EXPECT_EQ(ibt::json_text(doc, 2),
            "{\n"
            "  \"laps\": [],\n"
            "  \"session\": {\n"
            "    \"air_temp_c\": 21.5,\n"
            "    \"best_lap_time_ms\": null,\n"
            "    \"car_id\": 12,\n"
            "    \"car_name\": \"Roadster\",\n"
            "    \"session_type\": \"Practice\",\n"
            "    \"total_laps\": 0,\n"
            "    \"track_config\": \"Oval\",\n"
            "    \"track_id\": 7,\n"
            "    \"track_length_km\": 0.0,\n"
            "    \"track_name\": \"Wide Ring\",\n"
            "    \"track_temp_c\": 0.0\n"
            "  }\n"
            "}");
}

}  // namespace
}  // namespace sesscan
