// SPDX-License-Identifier: MIT
#include "runpick/run.h"

#include <vector>

#include "ibt/error_text.h"
#include "ibt/ibt_file.h"
#include "ibt/lap_spans.h"
#include "runpick/lap_document.h"
#include "runpick/lap_number.h"
#include "runpick/lap_samples.h"
#include "runpick/lap_selection.h"
#include "runpick/positions.h"

namespace runpick {

using ibt::Failure;
using ibt::Result;

namespace {

// LapNotFound is an ordinary result rather than an error: the list of laps has already been
// printed, and run_with turns it into exit code 1.
enum class Outcome { Written, LapNotFound };

/// Everything gathered from the chosen lap's records.
struct ExtractedLap {
  std::vector<SampleRow> rows;
  LapTotals stats;
  LapPath path;
  GpsBounds gps;
};

/// Reads the lap's records once: one sample, one path point and one statistics update each.
Result<ExtractedLap> extract_lap(ibt::IbtFile& file, const SampleChannels& channels,
                                 const ibt::LapSpan& span) {
  ExtractedLap lap;
  const std::uint64_t count = ibt::span_record_count(span);
  // Both vectors get one entry per record, so reserving count up front spares regrowth during the
  // loop.
  lap.rows.reserve(static_cast<std::size_t>(count));
  lap.path.points.reserve(static_cast<std::size_t>(count));
  // The stream is opened at the span's first record for exactly count records, whatever position
  // lap detection left the reader at.
  auto records = ibt::RecordStream::open(file, span.start_record, count);
  if (!records) return Failure(std::move(records).error());
  for (std::uint64_t i = 0; i < count; ++i) {
    auto record = records->next();
    // A failed record read ends the whole extraction; the rows gathered so far are dropped with
    // the error.
    if (!record) return Failure(std::move(record).error());
    const RecordValues v = read_record_values(*record, channels);
    // Every record adds one path point and one row, so path.points and rows keep equal lengths,
    // which lets normalise_positions pair point i with row i.
    lap.path.advance(v.yaw, v.yaw_rate, v.speed);
    const SampleRow row = encode_row(v, span.start_time);
    // Only records that encode_row flagged as GPS widen the bounds, so a lap without any leaves
    // has_gps false and the document normalized.
    if (row.gps()) lap.gps.add(v.lat, v.lon);
    lap.stats.add(v);
    lap.rows.push_back(row);
  }
  return lap;
}

Result<Outcome> run_extraction(const std::string& path, std::int32_t requested,
                               const ibt::Console& console, const ibt::InputOpener& open_input) {
  auto input = open_input(path);
  if (!input) return Failure(std::move(input).error());
  auto opened = ibt::open_ibt_file(ibt::BufferedReader(std::move(*input)), ibt::OpenOptions{});
  if (!opened) return Failure(std::move(opened).error());
  ibt::IbtFile& file = *opened;

  auto resolved = resolve_sample_channels(file);
  if (!resolved) return Failure(std::move(resolved).error());
  const SampleChannels& channels = *resolved;

  // Lap detection is a full pass over the recording; the chosen lap's records are then read a
  // second time by extract_lap.
  auto detected = detect_laps(file, channels);
  if (!detected) return Failure(std::move(detected).error());
  const std::vector<ibt::LapSpan>& spans = *detected;

  const ibt::LapSpan* span = select_lap(spans, requested);
  if (span == nullptr) {
    console.message(available_laps_text(spans, requested));
    return Outcome::LapNotFound;
  }
  console.message(extraction_line(*span));

  auto extracted = extract_lap(file, channels, *span);
  if (!extracted) return Failure(std::move(extracted).error());
  ExtractedLap& lap = *extracted;

  // Positions are filled in only after every row exists, because scaling needs the bounds of the
  // whole path.
  const std::optional<TrackSize> size = normalise_positions(lap.path, lap.rows);
  console.message(position_lines(size, lap.gps));
  // lap.rows.size() is read here, before the rows are moved into the document on the next line.
  const LapSummary summary = summarize_lap(lap.stats, lap.rows.size());
  const ibt::JsonValue document = build_lap_document(*span, std::move(lap.rows), summary, lap.gps);
  // Only the document goes to console.out; the progress lines and warnings above go through
  // console.message.
  IBT_TRY(write_lap_document(document, console.out));
  return Outcome::Written;
}

}  // namespace

int run(std::span<const std::string> args, const ibt::Console& console) {
  return run_with(args, console, ibt::FileAccess{});
}

int run_with(std::span<const std::string> args, const ibt::Console& console,
             const ibt::FileAccess& files) {
  // The program name, the path and the lap number are needed; any further arguments are ignored.
  if (args.size() < 3) {
    const std::string program = args.empty() ? std::string() : args[0];
    console.message("Usage: " + program + " <path_to_ibt_file> <lap_number>\n");
    return 1;
  }
  // The lap number is parsed before any file is opened, so a bad number fails without touching the
  // input.
  auto requested = parse_lap_number(args[2]);
  if (!requested) {
    console.message("Error: " + ibt::describe(requested.error()) + "\n");
    return 1;
  }
  auto outcome = run_extraction(args[1], *requested, console, files.open_input);
  if (!outcome) {
    console.message("Error: " + ibt::describe(outcome.error()) + "\n");
    return 1;
  }
  // Exit code 0 only when the document was written; a missing lap and every error give 1.
  return *outcome == Outcome::Written ? 0 : 1;
}

}  // namespace runpick
