// SPDX-License-Identifier: MIT
#include "runpick/lap_selection.h"

#include <cstdio>

namespace runpick {

ibt::Result<std::vector<ibt::LapSpan>> detect_laps(ibt::IbtFile& file,
                                                   const SampleChannels& channels) {
  using ibt::channel_index;
  // The three boundary channels are picked by name from the resolved handles, so they depend on
  // those names being present in kChannels.
  const ibt::LapBoundaryChannels lap_channels{
      channels[channel_index(kChannels, "SessionTime")], channels[channel_index(kChannels, "Lap")],
      channels[channel_index(kChannels, "LapDistPct")], /*session_time_raw=*/true};
  return ibt::detect_lap_spans(file, lap_channels, /*close_running_lap=*/false);
}

const ibt::LapSpan* select_lap(std::span<const ibt::LapSpan> spans, std::int32_t requested) {
  // Spans are searched in order and invalid ones are skipped, so when a lap number appears twice
  // the first valid span with it is chosen.
  for (const ibt::LapSpan& span : spans) {
    if (span.lap_number == requested && ibt::span_is_valid(span)) return &span;
  }
  return nullptr;
}

std::string available_laps_text(std::span<const ibt::LapSpan> spans, std::int32_t requested) {
  std::string text =
      "Lap " + std::to_string(requested) + " not found or invalid. Available laps:\n";
  for (const ibt::LapSpan& span : spans) {
    if (!ibt::span_is_valid(span)) continue;
    // 64 bytes hold the fixed text, an int and a duration of ordinary size; a longer line is cut
    // short by snprintf rather than written past the buffer.
    char line[64];
    std::snprintf(line, sizeof line, "  Lap %d: %.3fs\n", static_cast<int>(span.lap_number),
                  ibt::span_duration(span));
    text += line;
  }
  return text;
}

std::string extraction_line(const ibt::LapSpan& span) {
  // The time comes from span_lap_time_ms and the sample count from span_record_count, the same
  // values the document and extract_lap use.
  return "Extracting Lap " + std::to_string(span.lap_number) + ": " +
         std::to_string(ibt::span_lap_time_ms(span)) + "ms (" +
         std::to_string(ibt::span_record_count(span)) + " samples)\n";
}

}  // namespace runpick
