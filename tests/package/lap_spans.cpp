// SPDX-License-Identifier: MIT
// Prints the lap spans of an IBT recording: lap number, records, duration and validity.

#include "ibt/lap_spans.h"

#include <cstdio>
#include <string>

#include "ibt/error_text.h"
#include "ibt/ibt_file.h"

// Opens the recording, resolves the three channels that lap detection reads, detects the spans and
// prints a count line followed by one line per lap. Each failure prints the library's description
// after "Error: " and exits with 1, and a wrong argument count exits with 2.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <recording.ibt>\n", argv[0]);
    return 2;
  }
  auto file = ibt::open_ibt_file(argv[1], ibt::OpenOptions{});
  if (!file) {
    std::fprintf(stderr, "Error: %s\n", ibt::describe(file.error()).c_str());
    return 1;
  }
  ibt::LapBoundaryChannels channels;
  // Each tuple pairs a channel name with the read form it is resolved under and the member of
  // channels that receives the handle. The loop stops at the first name that cannot be resolved,
  // so detect_lap_spans only runs with all three handles set.
  for (auto [name, read, handle] :
       {std::tuple{"SessionTime", ibt::ChannelRead::F64, &channels.session_time},
        std::tuple{"Lap", ibt::ChannelRead::I32, &channels.lap},
        std::tuple{"LapDistPct", ibt::ChannelRead::F32, &channels.lap_dist_pct}}) {
    auto resolved = ibt::resolve_channel(*file, name, read);
    if (!resolved) {
      std::fprintf(stderr, "Error: %s\n", ibt::describe(resolved.error()).c_str());
      return 1;
    }
    *handle = *resolved;
  }
  auto spans = ibt::detect_lap_spans(*file, channels, true);
  if (!spans) {
    std::fprintf(stderr, "Error: %s\n", ibt::describe(spans.error()).c_str());
    return 1;
  }
  // The record count is cast to int to match %d, while the span's record numbers are widened to
  // unsigned long long for %llu.
  std::printf("%d records, %zu laps\n", static_cast<int>(file->record_count), spans->size());
  for (const ibt::LapSpan& span : *spans) {
    // Duration and validity come from span_duration and span_is_valid rather than from fields of
    // the span, so this line shows whatever those helpers derive.
    std::printf("lap %d: records %llu..%llu, %.3f s, %s\n", static_cast<int>(span.lap_number),
                static_cast<unsigned long long>(span.start_record),
                static_cast<unsigned long long>(span.end_record), ibt::span_duration(span),
                ibt::span_is_valid(span) ? "valid" : "not valid");
  }
  return 0;
}
