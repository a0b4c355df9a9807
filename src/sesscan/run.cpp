#include "sesscan/run.h"

#include "sesscan/braking_zones.h"
#include "sesscan/channels.h"
#include "sesscan/lap_samples.h"
#include "sesscan/lap_summary.h"
#include "sesscan/sector_times.h"
#include "sesscan/session_document.h"
#include "sesscan/track_outline.h"
#include "telemetry/float_text.h"
#include "telemetry/ibt_file.h"
#include "telemetry/json_writer.h"
#include "telemetry/lap_spans.h"
#include "telemetry/session_info.h"

namespace sesscan {

using telemetry::Failure;
using telemetry::Result;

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

/// Prints the record count and the session summary while the recording is opened.
class OpenReport : public telemetry::OpenProgress {
 public:
  OpenReport(const telemetry::Console& console, bool quiet) : console_(console), quiet_(quiet) {}

  void after_disk_header(const telemetry::IbtFile& file) override {
    say("Records: " + std::to_string(file.record_count) + "\n");
  }

  void after_session_text(const telemetry::IbtFile& file) override {
    meta = telemetry::parse_session_meta(file.session_text);
    say("Track: " + meta.track_name + " (" + meta.track_config + ")\n");
    say("Car: " + meta.car_name + "\n");
    if (!meta.sector_boundaries.empty()) {
      std::string list;
      for (float b : meta.sector_boundaries) {
        if (!list.empty()) list += ", ";
        list += telemetry::short_f32_text(b);
      }
      say("Sectors: " + std::to_string(meta.sector_boundaries.size()) + " boundaries at [" + list +
          "]\n");
    }
  }

  telemetry::SessionMeta meta;

 private:
  void say(const std::string& text) const {
    if (!quiet_) console_.message(text);
  }
  const telemetry::Console& console_;
  bool quiet_;
};

/// Refuses an output path that names the recording itself (through any link), which creating the
/// output file would truncate.
Result<void> check_output_is_not_input(const telemetry::IbtFile& file,
                                       const std::string& output_path) {
  if (telemetry::platform::is_same_file(file.reader.file(), output_path)) {
    return Failure(telemetry::custom_error("InvalidInput", "output file is the input recording"));
  }
  return {};
}

/// Streams the document into the output file through an 8192-byte buffer.
Result<void> write_document_file(const telemetry::JsonValue& doc, const std::string& path) {
  auto opened = telemetry::platform::create_for_writing(path);
  if (!opened) return Failure(std::move(opened).error());
  telemetry::FileSink sink(*opened);
  telemetry::JsonWriter writer(sink, 2, 8192);
  writer.value(doc);
  auto written = writer.finish();
  (void)telemetry::platform::close(*opened);
  if (!written) return Failure(telemetry::streamed_write_error(written.error()));
  return {};
}

/// Streams the document to standard output, followed by one line feed.
Result<void> write_document_stdout(const telemetry::JsonValue& doc, telemetry::TextSink& out) {
  telemetry::JsonWriter writer(out, 2, 1 << 16);
  writer.value(doc);
  IBT_TRY(writer.finish());
  return out.write("\n");
}

Result<void> run_session(const RunOptions& options, const telemetry::Console& console) {
  const auto say = [&](const std::string& text) {
    if (!options.quiet) console.message(text);
  };
  say("Parsing IBT file: " + options.path + "\n");

  OpenReport report(console, options.quiet);
  auto opened = telemetry::open_ibt_file(options.path, true, &report);
  if (!opened) return Failure(std::move(opened).error());
  telemetry::IbtFile& file = *opened;
  const telemetry::SessionMeta& meta = report.meta;

  auto resolved = resolve_session_channels(file);
  if (!resolved) return Failure(std::move(resolved).error());
  const SessionChannels& channels = *resolved;

  // Lap detection.
  say("Detecting laps...\n");
  IBT_TRY(telemetry::seek_record(file, 0));
  auto detected = telemetry::detect_lap_spans(
      file,
      telemetry::LapChannels{channels.session_time, channels.lap, channels.lap_dist_pct, false},
      true);
  if (!detected) return Failure(std::move(detected).error());
  const std::vector<telemetry::LapSpan>& spans = *detected;
  std::uint64_t valid = 0;
  for (const auto& span : spans) valid += telemetry::span_is_valid(span) ? 1 : 0;
  say("Found " + std::to_string(spans.size()) + " laps (" + std::to_string(valid) + " valid)\n");
  say("Extracting telemetry samples...\n");

  // Every valid lap, in file order.
  telemetry::JsonValue laps = telemetry::JsonValue::array();
  laps.reserve(static_cast<std::size_t>(valid));
  for (const telemetry::LapSpan& span : spans) {
    if (!telemetry::span_is_valid(span)) continue;
    auto records = read_lap_records(file, channels, span);
    if (!records) return Failure(std::move(records).error());
    const std::vector<BrakingZone> zones = detect_braking_zones(records->samples);
    const LapSummary summary = summarize_lap(records->samples);
    const std::vector<std::uint32_t> sectors =
        compute_sector_times(records->samples, meta.sector_boundaries);
    const std::size_t sample_count = records->samples.size();
    records->samples = {};
    laps.push_back(lap_object(span, std::move(records->rows), zones, summary, sectors));
    say("  Lap " + std::to_string(span.lap_number) + ": " +
        std::to_string(telemetry::span_lap_time_ms(span)) + "ms (" + std::to_string(sample_count) +
        " samples, " + std::to_string(zones.size()) + " braking zones" +
        (sectors.empty() ? std::string() : ", " + std::to_string(sectors.size()) + " sectors") +
        ")\n");
  }

  // Track outline from the fastest lap.
  const BestLap best = find_best_lap(spans);
  std::optional<TrackOutline> outline;
  if (best.span != nullptr) {
    auto inputs = read_outline_inputs(file, channels, *best.span);
    if (!inputs) return Failure(std::move(inputs).error());
    outline = build_track_outline(*inputs, meta.track_id, meta.track_config);
    if (outline)
      say("Track outline generated: " + std::to_string(outline->points.size()) + " points\n");
  }

  const telemetry::JsonValue doc = build_session_document(
      meta, std::move(laps), valid,
      best.span != nullptr ? std::optional<std::uint32_t>(best.lap_time_ms) : std::nullopt,
      outline);

  if (options.output_path) {
    IBT_TRY(check_output_is_not_input(file, *options.output_path));
    IBT_TRY(write_document_file(doc, *options.output_path));
    say("Output written to: " + *options.output_path + "\n");
  } else {
    IBT_TRY(write_document_stdout(doc, console.out));
  }
  say("Done!\n");
  return {};
}

}  // namespace

int run(std::span<const std::string> args, const telemetry::Console& console) {
  const std::optional<RunOptions> options = parse_command_line(args);
  if (!options) {
    console.message(usage_text(args.empty() ? std::string() : args[0]));
    return 1;
  }
  auto result = run_session(*options, console);
  if (!result) {
    console.message("Error: " + result.error().describe() + "\n");
    return 1;
  }
  return 0;
}

}  // namespace sesscan
