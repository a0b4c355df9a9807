#include "runpick/lap_document.h"

#include <memory>

#include "telemetry/json_writer.h"

namespace runpick {

using telemetry::JsonValue;

namespace {

/// The samples kept as encoded integers; written member by member in ascending key order.
class SampleArray : public telemetry::JsonCustom {
 public:
  explicit SampleArray(std::vector<LapSample> samples) : samples_(std::move(samples)) {}

  void write(telemetry::JsonWriter& w) const override {
    w.begin_array();
    for (const LapSample& s : samples_) {
      w.begin_object();
      w.key("b");
      w.sint(s.b);
      w.key("d");
      w.sint(s.d);
      w.key("g");
      w.sint(s.g);
      w.key("la");
      w.sint(s.la);
      if (s.gps) {
        w.key("ln");
        w.sint(s.ln);
      }
      w.key("lo");
      w.sint(s.lo);
      if (s.gps) {
        w.key("lt");
        w.sint(s.lt);
      }
      w.key("r");
      w.sint(s.r);
      w.key("s");
      w.f32(s.s);
      w.key("st");
      w.sint(s.st);
      w.key("th");
      w.sint(s.th);
      w.key("ts");
      w.uint(s.ts);
      if (s.has_position) {
        w.key("x");
        w.sint(s.x);
        w.key("y");
        w.sint(s.y);
      }
      w.key("yr");
      w.sint(s.yr);
      w.end_object();
    }
    w.end_array();
  }

 private:
  std::vector<LapSample> samples_;
};

}  // namespace

JsonValue summary_object(const LapSummary& summary) {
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

JsonValue samples_array(std::vector<LapSample> samples) {
  return JsonValue::custom(std::make_unique<SampleArray>(std::move(samples)));
}

JsonValue build_lap_document(const telemetry::LapSpan& span, std::vector<LapSample> samples,
                             const LapSummary& summary, const GpsBounds& gps) {
  const std::uint64_t sample_count = samples.size();
  JsonValue doc = JsonValue::object();
  doc.set("brakingZones", JsonValue::array());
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
  doc.set("lapTimeMs", JsonValue::uint(telemetry::span_lap_time_ms(span)));
  doc.set("sampleCount", JsonValue::uint(sample_count));
  doc.set("sampleRateHz", JsonValue::uint(60));
  doc.set("summary", summary_object(summary));
  doc.set("telemetrySamples", samples_array(std::move(samples)));
  return doc;
}

telemetry::Result<void> write_lap_document(const JsonValue& document, telemetry::TextSink& out) {
  telemetry::JsonWriter writer(out, 0, 1 << 20);
  writer.value(document);
  IBT_TRY(writer.finish());
  return out.write("\n");
}

}  // namespace runpick
