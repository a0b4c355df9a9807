// SPDX-License-Identifier: MIT
#include "sesscan/session_scan.h"

#include "sesscan/braking_zones.h"
#include "sesscan/lap_summary.h"
#include "sesscan/sector_times.h"
#include "sesscan/session_document.h"
#include "telemetry/lap_spans.h"

namespace sesscan {

using telemetry::Failure;
using telemetry::LapSpan;
using telemetry::Result;

namespace {

/// Records of the running span kept in memory. A span longer than this (it cannot be a valid lap
/// at 60 records per second) is dropped from memory and, should it turn out valid after all, read
/// again from the file when it closes.
constexpr std::size_t kMaxKeptRecords = 1 << 16;

class Scanner {
 public:
  Scanner(telemetry::IbtFile& file, const SampleChannels& channels,
          std::span<const float> sector_boundaries)
      : file_(file), channels_(channels), sectors_(sector_boundaries) {}

  Result<SessionScan> run() {
    IBT_TRY(telemetry::seek_record(file_, 0));
    auto pass_reads = telemetry::record_pass_reads(file_);
    if (!pass_reads) return Failure(std::move(pass_reads).error());
    const std::uint64_t reads = *pass_reads;
    const std::uint64_t limit = telemetry::record_limit(file_);
    telemetry::RecordStream records(file_, reads);
    for (std::uint64_t i = 0; i < reads; ++i) {
      auto record = records.next();
      if (!record) return Failure(std::move(record).error());
      RecordValues v = read_record_values(*record, channels_);
      if (auto closed = detector_.feed(i, v.session_time, v.lap, v.lap_dist_pct)) {
        // Should the span be read again, the file goes on after the records already read.
        IBT_TRY(close_span(*closed, i + 1 + records.buffered()));
      }
      // The start of the record's span is known once the record was fed.
      v.time_ms = milliseconds_since(v.session_time, detector_.current_start_time());
      keep(v);
    }
    if (auto running = detector_.running_lap(limit)) IBT_TRY(close_span(*running, reads));
    return std::move(scan_);
  }

 private:
  void keep(const RecordValues& v) {
    if (overflowed_) return;
    if (kept_.size() == kMaxKeptRecords) {
      overflowed_ = true;
      kept_ = {};
      return;
    }
    kept_.push_back(v);
  }

  /// Finishes the span that just closed; next_record is the record the pass reads next from the
  /// file.
  Result<void> close_span(const LapSpan& span, std::uint64_t next_record) {
    ++scan_.lap_count;
    const bool kept_whole = !overflowed_ && kept_.size() == telemetry::span_record_count(span);
    if (telemetry::span_is_valid(span)) {
      ++scan_.valid_count;
      if (!kept_whole) {
        IBT_TRY(read_span_again(span));
        IBT_TRY(telemetry::seek_record(file_, next_record));
      }
      analyse_lap(span);
    }
    kept_.clear();
    overflowed_ = false;
    return {};
  }

  Result<void> read_span_again(const LapSpan& span) {
    kept_.clear();
    const std::uint64_t count = telemetry::span_record_count(span);
    IBT_TRY(telemetry::seek_record(file_, span.start_record));
    telemetry::RecordStream records(file_, count);
    for (std::uint64_t i = 0; i < count; ++i) {
      auto record = records.next();
      if (!record) return Failure(std::move(record).error());
      RecordValues v = read_record_values(*record, channels_);
      v.time_ms = milliseconds_since(v.session_time, span.start_time);
      kept_.push_back(v);
    }
    return {};
  }

  void analyse_lap(const LapSpan& span) {
    const std::span<const RecordValues> records(kept_);
    std::vector<SampleRow> rows;
    rows.reserve(records.size());
    for (const RecordValues& v : records) rows.push_back(encode_row(v));
    const std::vector<BrakingZone> zones = detect_braking_zones(records);
    const LapSummary summary = summarize_lap(records);
    const std::vector<std::uint32_t> sectors = compute_sector_times(records, sectors_);
    scan_.laps.push_back(lap_object(span, std::move(rows), zones, summary, sectors));

    const std::uint32_t lap_time_ms = telemetry::span_lap_time_ms(span);
    scan_.reports.push_back(
        LapReport{span.lap_number, lap_time_ms, records.size(), zones.size(), sectors.size()});
    if (!scan_.best_lap_time_ms || lap_time_ms < *scan_.best_lap_time_ms) {
      scan_.best_lap_time_ms = lap_time_ms;
      scan_.best_lap_outline.clear();
      scan_.best_lap_outline.reserve(records.size());
      for (const RecordValues& v : records) {
        scan_.best_lap_outline.push_back(OutlineInput{v.speed, v.lap_dist_pct, v.yaw_rate, v.yaw});
      }
    }
  }

  telemetry::IbtFile& file_;
  const SampleChannels& channels_;
  std::span<const float> sectors_;
  telemetry::LapBoundaryDetector detector_;
  std::vector<RecordValues> kept_;
  bool overflowed_ = false;
  SessionScan scan_;
};

}  // namespace

Result<SessionScan> scan_session(telemetry::IbtFile& file, const SampleChannels& channels,
                                 std::span<const float> sector_boundaries) {
  return Scanner(file, channels, sector_boundaries).run();
}

}  // namespace sesscan
