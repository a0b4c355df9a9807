// SPDX-License-Identifier: MIT
#include "runpick/lap_document.h"

#include <memory>

#include "ibt/ibt_layout.h"
#include "ibt/json_writer.h"
#include "telemetry/sample_table.h"

namespace runpick {

using ibt::JsonValue;

// Keys are set in alphabetical order, as in build_lap_document; maxRpm and the three percentages
// are whole numbers from summarize_lap and go out as signed integers.
JsonValue summary_json(const LapSummary& summary) {
  JsonValue o = JsonValue::object();
  o.set("avgSpeed", JsonValue::f32(summary.avg_speed));
  o.set("brakePct", JsonValue::sint(summary.brake_pct));
  o.set("coastPct", JsonValue::sint(summary.coast_pct));
  o.set("maxLatG", JsonValue::f32(summary.max_lat_g));
  o.set("maxLongG", JsonValue::f32(summary.max_long_g));
  o.set("maxRpm", JsonValue::sint(summary.max_rpm));
  o.set("maxSpeed", JsonValue::f32(summary.max_speed));
  o.set("throttlePct", JsonValue::sint(summary.throttle_pct));
  return o;
}

// The rows are moved into one custom value described by kFields and SampleRow instead of being
// built as JsonValue objects here.
JsonValue samples_array(std::vector<SampleRow> rows) {
  return JsonValue::custom(
      std::make_unique<ibt::SampleTableValue<kFields, SampleRow>>(std::move(rows)));
}

// sample_count is taken before rows is moved into the samples array at the last set, because rows
// must not be read after that move.
JsonValue build_lap_document(const ibt::LapSpan& span, std::vector<SampleRow> rows,
                             const LapSummary& summary, const GpsBounds& gps) {
  const std::uint64_t sample_count = rows.size();
  JsonValue doc = JsonValue::object();
  // brakingZones is always written as an empty array, and isValid is always true because
  // select_lap only returns valid spans.
  doc.set("brakingZones", JsonValue::array());
  // Without any GPS record the coordinates are called normalized and gpsBounds is left out, so a
  // reader must treat that key as optional.
  doc.set("coordinateSystem", JsonValue::string(gps.has_gps ? "gps" : "normalized"));
  if (gps.has_gps) {
    JsonValue bounds = JsonValue::object();
    bounds.set("maxLat", JsonValue::f64(gps.max_lat));
    bounds.set("maxLon", JsonValue::f64(gps.max_lon));
    bounds.set("minLat", JsonValue::f64(gps.min_lat));
    bounds.set("minLon", JsonValue::f64(gps.min_lon));
    doc.set("gpsBounds", std::move(bounds));
  }
  doc.set("isValid", JsonValue::boolean(true));
  doc.set("lapNumber", JsonValue::sint(span.lap_number));
  doc.set("lapTimeMs", JsonValue::uint(ibt::span_lap_time_ms(span)));
  doc.set("sampleCount", JsonValue::uint(sample_count));
  doc.set("sampleRateHz", JsonValue::uint(ibt::kRecordsPerSecond));
  doc.set("summary", summary_json(summary));
  doc.set("telemetrySamples", samples_array(std::move(rows)));
  return doc;
}

ibt::Result<void> write_lap_document(const JsonValue& document, ibt::TextSink& out) {
  ibt::JsonWriter writer(out, 0, 1 << 20);
  writer.value(document);
  // writer.value has no result to check; finish reports the failure, and the line feed is written
  // only after it succeeds.
  IBT_TRY(writer.finish());
  return out.write("\n");
}

}  // namespace runpick
