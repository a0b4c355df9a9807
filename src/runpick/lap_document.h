// SPDX-License-Identifier: MIT
#pragma once
// The lap document: the extracted lap's identity, summary, GPS bounds and samples as one compact
// JSON object on standard output.

#include <vector>

#include "runpick/lap_samples.h"
#include "runpick/positions.h"
#include "telemetry/json.h"
#include "telemetry/lap_spans.h"
#include "telemetry/result.h"
#include "telemetry/text_sink.h"

namespace runpick {

/// The summary object: "avgSpeed", "brakePct", "coastPct", "maxLatG", "maxLongG", "maxRpm",
/// "maxSpeed", "throttlePct".
telemetry::JsonValue summary_json(const LapSummary& summary);

/// The "telemetrySamples" array: one object per sample with its members in key order.
telemetry::JsonValue samples_array(std::vector<SampleRow> rows);

/// The whole document of the chosen lap.
telemetry::JsonValue build_lap_document(const telemetry::LapSpan& span, std::vector<SampleRow> rows,
                                        const LapSummary& summary, const GpsBounds& gps);

/// Writes the document in the compact form followed by one line feed.
telemetry::Result<void> write_lap_document(const telemetry::JsonValue& document,
                                           telemetry::TextSink& out);

}  // namespace runpick
