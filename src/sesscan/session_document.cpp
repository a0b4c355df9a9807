// SPDX-License-Identifier: MIT
#include "sesscan/session_document.h"

#include "sesscan/braking_zones.h"
#include "sesscan/lap_summary.h"

namespace sesscan {

using telemetry::JsonValue;

JsonValue lap_object(const telemetry::LapSpan& span, std::vector<SampleRow> rows,
                     const std::vector<BrakingZone>& zones, const LapSummary& summary,
                     std::span<const std::uint32_t> sector_times) {
  JsonValue lap = JsonValue::object();
  lap.reserve(6);
  lap.set("braking_zones", braking_zones_json(zones));
  lap.set("lap_number", JsonValue::sint(span.lap_number));
  lap.set("lap_time_ms", JsonValue::uint(telemetry::span_lap_time_ms(span)));
  lap.set("samples", JsonValue::custom(std::make_unique<SampleArray>(std::move(rows))));
  if (!sector_times.empty()) {
    JsonValue sectors = JsonValue::array();
    sectors.reserve(sector_times.size());
    for (std::uint32_t t : sector_times) sectors.push_back(JsonValue::uint(t));
    lap.set("sector_times", std::move(sectors));
  }
  lap.set("summary", summary_json(summary));
  return lap;
}

namespace {

JsonValue optional_text(const std::string& text) {
  return text.empty() ? JsonValue::null() : JsonValue::string(text);
}

}  // namespace

JsonValue build_session_document(const telemetry::SessionMeta& meta, JsonValue laps,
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

  JsonValue doc = JsonValue::object();
  doc.set("laps", std::move(laps));
  doc.set("session", std::move(session));
  if (outline) doc.set("track_outline", track_outline_json(*outline));
  return doc;
}

}  // namespace sesscan
