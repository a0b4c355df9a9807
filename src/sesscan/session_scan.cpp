// SPDX-License-Identifier: MIT
#include "sesscan/session_scan.h"

#include "sesscan/sector_times.h"
#include "telemetry/document_forms.h"

namespace sesscan {

using ibt::LapSpan;
using ibt::Result;

namespace {

/// Keeps the decoded records of the running lap and analyses each valid lap as it closes.
class Scanner final : public ibt::LapPassClient {
 public:
  // Only a reference to the channels and a span over the boundaries are kept, so both must outlive
  // the scanner.
  Scanner(const SampleChannels& channels, std::span<const float> sector_boundaries)
      : channels_(channels), sectors_(sector_boundaries) {}

  // Only valid spans ask for their records, so keep is called for those alone.
  bool wants_records(const LapSpan& span) override { return ibt::span_is_valid(span); }

  void keep(ibt::RecordBytes record, double span_start_time) override {
    RecordValues v = read_record_values(record, channels_);
    // time_ms is measured from the span's start, which is what the sector times subtract.
    v.time_ms = ibt::session_document_time_ms(v.session_time, span_start_time);
    kept_.push_back(v);
  }

  void drop_kept() override {
    // A span too long to keep gives its memory back.
    if (kept_.size() >= ibt::kMaxKeptRecords) {
      kept_ = {};
    } else {
      kept_.clear();
    }
  }

  Result<void> lap(const LapSpan& span) override {
    ++scan_.lap_count;
    // Every span is counted, but only valid ones are analysed.
    if (ibt::span_is_valid(span)) {
      ++scan_.valid_count;
      analyse_lap(span);
    }
    return {};
  }

  SessionScan take() { return std::move(scan_); }

 private:
  void analyse_lap(const LapSpan& span) {
    const std::span<const RecordValues> records(kept_);
    // All three analyses read the same kept records of the closing lap.
    LapAnalysis lap{span,
                    {},
                    detect_braking_zones(records),
                    summarize_lap(records),
                    compute_sector_times(records, sectors_)};
    lap.rows.reserve(records.size());
    for (const RecordValues& v : records) lap.rows.push_back(encode_row(v));
    scan_.laps.push_back(std::move(lap));

    const std::uint32_t lap_time_ms = ibt::span_lap_time_ms(span);
    // The strict less-than means a later lap with an equal time does not replace the outline. The
    // outline inputs are copied out because kept_ is reused for the next lap.
    if (!scan_.best_lap_time_ms || lap_time_ms < *scan_.best_lap_time_ms) {
      scan_.best_lap_time_ms = lap_time_ms;
      scan_.best_lap_outline.clear();
      scan_.best_lap_outline.reserve(records.size());
      for (const RecordValues& v : records) {
        scan_.best_lap_outline.push_back(OutlineInput{v.speed, v.lap_dist_pct, v.yaw_rate, v.yaw});
      }
    }
  }

  const SampleChannels& channels_;
  std::span<const float> sectors_;
  std::vector<RecordValues> kept_;
  SessionScan scan_;
};

}  // namespace

Result<SessionScan> scan_session(ibt::IbtFile& file, const SampleChannels& channels,
                                 std::span<const float> sector_boundaries,
                                 std::uint64_t max_kept_records) {
  using ibt::channel_index;
  // The lap boundary channels are found by name in the kChannels table, and the same index picks
  // the matching entry in channels.
  const ibt::LapBoundaryChannels lap_channels{
      channels[channel_index(kChannels, "SessionTime")], channels[channel_index(kChannels, "Lap")],
      channels[channel_index(kChannels, "LapDistPct")], /*session_time_raw=*/false};
  Scanner scanner(channels, sector_boundaries);
  // Any error from the pass is returned as it is, and no partial scan is returned.
  IBT_TRY(ibt::pass_laps(file, lap_channels, ibt::LapPassOptions{true, max_kept_records}, scanner));
  return scanner.take();
}

}  // namespace sesscan
