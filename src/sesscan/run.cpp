// SPDX-License-Identifier: MIT
#include "sesscan/run.h"

#include "ibt/error_text.h"
#include "ibt/ibt_file.h"
#include "ibt/json_writer.h"
#include "ibt/session_info.h"
#include "sesscan/lap_samples.h"
#include "sesscan/session_document.h"
#include "sesscan/session_scan.h"
#include "sesscan/track_outline.h"
#include "telemetry/float_text.h"
#include "telemetry/output_file.h"

namespace sesscan {

using ibt::Failure;
using ibt::Result;

// The path is always args[1], whatever it says. The search for "--output" starts at args[0]; the
// first match takes the next argument and stops, and a final "--output" with nothing after it
// leaves output_path empty.
std::optional<RunOptions> parse_command_line(std::span<const std::string> args) {
  if (args.size() < 2) return std::nullopt;
  RunOptions options;
  options.program = args[0];
  options.path = args[1];
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--output") {
      if (i + 1 < args.size()) options.output_path = args[i + 1];
      break;
    }
  }
  // "--quiet" anywhere, even in the path position, turns quiet on.
  for (const std::string& a : args) options.quiet = options.quiet || a == "--quiet";
  return options;
}

namespace {

std::string usage_text(const std::string& program) {
  return "Usage: " + program +
         " <path_to_ibt_file> [--output <file.json>]\n"
         "\nOptions:\n"
         "  --output <file>  Write JSON output to file instead of stdout\n"
         "  --quiet          Suppress progress messages\n";
}

/// The console lines of the session information.
std::string session_lines(const ibt::SessionMeta& meta) {
  // The sector line appears only when the session text gave boundaries; each is formatted by
  // ibt::short_f32_text and separated by ", ".
  std::string text = "Track: " + meta.track_name + " (" + meta.track_config + ")\n";
  text += "Car: " + meta.car_name + "\n";
  if (!meta.sector_boundaries.empty()) {
    std::string list;
    for (float b : meta.sector_boundaries) {
      if (!list.empty()) list += ", ";
      list += ibt::short_f32_text(b);
    }
    text += "Sectors: " + std::to_string(meta.sector_boundaries.size()) + " boundaries at [" +
            list + "]\n";
  }
  return text;
}

/// "  Lap {n}: {ms}ms ({samples} samples, {zones} braking zones[, {k} sectors])".
std::string lap_line(const LapAnalysis& lap) {
  // The sector part is omitted when the lap has no sector times.
  const std::size_t sectors = lap.sector_times.size();
  return "  Lap " + std::to_string(lap.span.lap_number) + ": " +
         std::to_string(ibt::span_lap_time_ms(lap.span)) + "ms (" +
         std::to_string(lap.rows.size()) + " samples, " + std::to_string(lap.zones.size()) +
         " braking zones" +
         (sectors == 0 ? std::string() : ", " + std::to_string(sectors) + " sectors") + ")\n";
}

/// Refuses an output path that names the recording itself, which creating the output file
/// would truncate.
Result<void> check_output_is_not_input(const ibt::IbtFile& file, const std::string& output_path) {
  if (ibt::names_input_file(file.reader.input(), output_path)) {
    return Failure(ibt::invalid_input("output file is the input recording"));
  }
  return {};
}

/// Streams the document into the output file through an 8192-byte buffer.
Result<void> write_document_file(const ibt::JsonValue& doc, const std::string& path,
                                 const ibt::OutputCreator& create_output) {
  auto created = create_output(path);
  if (!created) return Failure(std::move(created).error());
  ibt::OutputFile& file = **created;
  ibt::JsonWriter writer(file, 2, 8192);
  writer.value(doc);
  // A write refused while the document was streaming takes the streamed form; the last write,
  // made when the buffer is flushed at the end, reports the system's error as it stands.
  const bool failed_while_streaming = writer.failed();
  auto written = writer.finish();
  // Closing can be where the file system reports that the data could not be kept.
  auto closed = file.close();
  // A write error wins over a close error; the close result is returned only when every write
  // succeeded.
  if (!written) {
    return Failure(failed_while_streaming ? ibt::streamed_write_error(written.error())
                                          : std::move(written).error());
  }
  return closed;
}

/// Streams the document to standard output, followed by one line feed.
Result<void> write_document_stdout(const ibt::JsonValue& doc, ibt::TextSink& out) {
  // Standard output gets a 65536-byte buffer instead of the file's 8192.
  ibt::JsonWriter writer(out, 2, 1 << 16);
  writer.value(doc);
  IBT_TRY(writer.finish());
  // The final line feed is written only after the document finished without error.
  return out.write("\n");
}

Result<void> run_session(const RunOptions& options, const ibt::Console& console,
                         const ibt::FileAccess& files) {
  // Only progress messages obey --quiet; the usage text and the error line in run_with are always
  // shown.
  const auto say = [&](const std::string& text) {
    if (!options.quiet) console.message(text);
  };
  say("Parsing IBT file: " + options.path + "\n");

  auto input = files.open_input(options.path);
  if (!input) return Failure(std::move(input).error());
  auto opened = ibt::read_ibt_headers(ibt::BufferedReader(std::move(*input)),
                                      ibt::RecordStart::DataOffsetOrAfterSessionText);
  if (!opened) return Failure(std::move(opened).error());
  ibt::IbtFile& file = *opened;
  say("Records: " + std::to_string(file.record_count) + "\n");
  // Headers, session text and channel headers are read in this order, and a failure at any step
  // ends the run with that step's error.
  IBT_TRY(ibt::read_session_text(file));
  const ibt::SessionMeta meta = ibt::parse_session_meta(file.session_text);
  say(session_lines(meta));
  IBT_TRY(ibt::read_channel_headers(file));

  // Channels are resolved before scanning, so an unusable channel fails the run before any lap is
  // read.
  auto resolved = resolve_sample_channels(file);
  if (!resolved) return Failure(std::move(resolved).error());

  say("Detecting laps...\n");
  auto scanned = scan_session(file, *resolved, meta.sector_boundaries);
  if (!scanned) return Failure(std::move(scanned).error());
  SessionScan& scan = *scanned;
  say("Found " + std::to_string(scan.lap_count) + " laps (" + std::to_string(scan.valid_count) +
      " valid)\n");
  say("Extracting telemetry samples...\n");
  for (const LapAnalysis& lap : scan.laps) say(lap_line(lap));

  // Track outline from the fastest lap.
  std::optional<TrackOutline> outline;
  // An outline is attempted only when a best lap exists; if build_track_outline gives nothing, no
  // message is printed and the document has no outline.
  if (scan.best_lap_time_ms) {
    outline = build_track_outline(scan.best_lap_outline, meta.track_id, meta.track_config);
    if (outline)
      say("Track outline generated: " + std::to_string(outline->points.size()) + " points\n");
  }
  // The best lap's outline samples are emptied once the outline is built.
  scan.best_lap_outline = {};

  // The laps are moved into the document; scan.laps is not read after this.
  const ibt::JsonValue doc = build_session_document(meta, std::move(scan.laps), scan.valid_count,
                                                    scan.best_lap_time_ms, outline);

  if (options.output_path) {
    // The check runs before the output file is created, so creation can never truncate the
    // recording.
    IBT_TRY(check_output_is_not_input(file, *options.output_path));
    IBT_TRY(write_document_file(doc, *options.output_path, files.create_output));
    say("Output written to: " + *options.output_path + "\n");
  } else {
    IBT_TRY(write_document_stdout(doc, console.out));
  }
  say("Done!\n");
  return {};
}

}  // namespace

int run(std::span<const std::string> args, const ibt::Console& console) {
  // A default FileAccess supplies the real files.
  return run_with(args, console, ibt::FileAccess{});
}

int run_with(std::span<const std::string> args, const ibt::Console& console,
             const ibt::FileAccess& files) {
  const std::optional<RunOptions> options = parse_command_line(args);
  if (!options) {
    // With no arguments at all, the usage text is printed with an empty program name.
    console.message(usage_text(args.empty() ? std::string() : args[0]));
    return 1;
  }
  auto result = run_session(*options, console, files);
  if (!result) {
    // Every failure of the run becomes one "Error:" line and exit status 1.
    console.message("Error: " + ibt::describe(result.error()) + "\n");
    return 1;
  }
  return 0;
}

}  // namespace sesscan
