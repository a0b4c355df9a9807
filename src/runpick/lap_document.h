// SPDX-License-Identifier: MIT
#pragma once
// The lap document: the extracted lap's identity, summary, GPS bounds and samples as one compact
// JSON object on standard output.

#include <vector>

#include "ibt/json.h"
#include "ibt/lap_spans.h"
#include "ibt/result.h"
#include "ibt/text_sink.h"
#include "runpick/lap_samples.h"
#include "runpick/positions.h"

namespace runpick {

/// The summary object: "avgSpeed", "brakePct", "coastPct", "maxLatG", "maxLongG", "maxRpm",
/// "maxSpeed", "throttlePct".
ibt::JsonValue summary_json(const LapSummary& summary);

/// The "telemetrySamples" array: one object per sample with its members in key order.
ibt::JsonValue samples_array(std::vector<SampleRow> rows);

/// The whole document of the chosen lap.
ibt::JsonValue build_lap_document(const ibt::LapSpan& span, std::vector<SampleRow> rows,
                                  const LapSummary& summary, const GpsBounds& gps);

/// Writes the document in the compact form followed by one line feed.
ibt::Result<void> write_lap_document(const ibt::JsonValue& document, ibt::TextSink& out);

}  // namespace runpick
