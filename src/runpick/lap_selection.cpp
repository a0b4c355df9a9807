// SPDX-License-Identifier: MIT
#include "runpick/lap_selection.h"

#include <cstdio>

namespace runpick {

telemetry::Result<std::vector<telemetry::LapSpan>> detect_laps(telemetry::IbtFile& file,
                                                               const SampleChannels& channels) {
  using telemetry::channel_index;
  const telemetry::LapBoundaryChannels lap_channels{
      channels[channel_index(kChannels, "SessionTime")], channels[channel_index(kChannels, "Lap")],
      channels[channel_index(kChannels, "LapDistPct")], /*session_time_raw=*/true};
  return telemetry::detect_lap_spans(file, lap_channels, /*close_running_lap=*/false);
}

const telemetry::LapSpan* select_lap(std::span<const telemetry::LapSpan> spans,
                                     std::int32_t requested) {
  for (const telemetry::LapSpan& span : spans) {
    if (span.lap_number == requested && telemetry::span_is_valid(span)) return &span;
  }
  return nullptr;
}

std::string available_laps_text(std::span<const telemetry::LapSpan> spans, std::int32_t requested) {
  std::string text =
      "Lap " + std::to_string(requested) + " not found or invalid. Available laps:\n";
  for (const telemetry::LapSpan& span : spans) {
    if (!telemetry::span_is_valid(span)) continue;
    char line[64];
    std::snprintf(line, sizeof line, "  Lap %d: %.3fs\n", static_cast<int>(span.lap_number),
                  telemetry::span_duration(span));
    text += line;
  }
  return text;
}

std::string extraction_line(const telemetry::LapSpan& span) {
  return "Extracting Lap " + std::to_string(span.lap_number) + ": " +
         std::to_string(telemetry::span_lap_time_ms(span)) + "ms (" +
         std::to_string(telemetry::span_record_count(span)) + " samples)\n";
}

}  // namespace runpick
