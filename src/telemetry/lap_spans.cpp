// SPDX-License-Identifier: MIT
#include "ibt/lap_spans.h"

#include <cmath>

#include "telemetry/numeric.h"

namespace ibt {

double span_duration(const LapSpan& span) {
  return span.end_time - span.start_time;
}

// Both bounds are strict, so a duration of exactly 10.0 s is invalid. A NaN duration fails both
// tests and is invalid too.
bool span_is_valid(const LapSpan& span) {
  const double d = span_duration(span);
  return d > 10.0 && d < 600.0;
}

std::uint32_t span_lap_time_ms(const LapSpan& span) {
  // Truncated toward zero before clamping: 83.4567 s gives 83456 ms, and a negative duration gives
  // 0.
  return saturate_u32(std::trunc(span_duration(span) * 1000.0));
}

std::uint64_t span_record_count(const LapSpan& span) {
  return span.end_record - span.start_record;
}

std::optional<LapSpan> LapBoundaryDetector::feed(std::uint64_t index, double session_time,
                                                 std::int32_t lap, float lap_dist_pct) {
  std::optional<LapSpan> closed;
  const bool boundary =
      (prev_lap_ >= 0 && lap != prev_lap_) || (lap_dist_pct < 0.1f && prev_pct_ > 0.9f);
  if (boundary) {
    // A boundary seen while prev_lap_ is still negative (the first record, or a record whose lap
    // value is negative) closes nothing and only moves the start of the next span to this record.
    if (prev_lap_ >= 0) {
      // The closed span ends at this boundary record's time and index and carries the previous lap
      // number. For laps 3, 3, 4 at records 0 to 2, the span is records 0 to 2 of lap 3, ending at
      // record 2's SessionTime.
      closed = LapSpan{start_time_, session_time, start_record_, index, prev_lap_};
      // Remembered so that running_lap does not report this lap a second time. For example, a
      // distance wrap closes lap 5 while the counter still reads 5, and then the recording ends.
      closed_lap_ = prev_lap_;
    }
    start_time_ = session_time;
    start_record_ = index;
  }
  prev_lap_ = lap;
  prev_pct_ = lap_dist_pct;
  // Unlike a closed span, which ends at the next record's time, the running lap ends at the last
  // record fed.
  prev_time_ = session_time;
  return closed;
}

std::optional<LapSpan> LapBoundaryDetector::running_lap(std::uint64_t end_record) const {
  // Nothing fed leaves prev_lap_ at -1, which is no lap.
  if (prev_lap_ < 0 || closed_lap_ == prev_lap_) return std::nullopt;
  return LapSpan{start_time_, prev_time_, start_record_, end_record, prev_lap_};
}

std::uint64_t record_limit(const IbtFile& file) {
  // A negative record_count means no limit, so the pass stops only when the records run out.
  return file.record_count < 0 ? UINT64_MAX : static_cast<std::uint64_t>(file.record_count);
}

Result<std::uint64_t> record_pass_reads(const IbtFile& file) {
  if (file.record_count == 0) return std::uint64_t{0};
  if (file.record_length == 0) {
    if (file.record_count < 0) return Failure(unexpected_eof());
    return std::uint64_t{1};
  }
  return record_limit(file);
}

namespace {

/// The pass: one stream of records from record 0, a second one for a span read again.
class LapPass {
 public:
  LapPass(IbtFile& file, const LapBoundaryChannels& channels, const LapPassOptions& options,
          LapPassClient& client)
      : file_(file), channels_(channels), options_(options), client_(client) {}

  Result<void> run() {
    auto pass_reads = record_pass_reads(file_);
    // The file is positioned at record 0 before the count is judged.
    auto stream = RecordStream::open(file_, 0, pass_reads ? *pass_reads : 0);
    if (!stream) return Failure(std::move(stream).error());
    if (!pass_reads) return Failure(std::move(pass_reads).error());
    const std::uint64_t reads = *pass_reads;
    for (std::uint64_t i = 0; i < reads; ++i) {
      auto record = stream->next();
      if (!record) return Failure(std::move(record).error());
      const RecordBytes bytes = *record;
      const double t = channels_.session_time_raw ? read_f64_raw(bytes, channels_.session_time)
                                                  : read_f64(bytes, channels_.session_time);
      if (auto closed = detector_.feed(i, t, read_i32(bytes, channels_.lap),
                                       read_f32(bytes, channels_.lap_dist_pct))) {
        // The live stream is passed in so that close can resume it after read_again has moved the
        // file.
        IBT_TRY(close(*closed, &*stream));
      }
      // keep comes after feed, so a record that opens a new span is handed over with that span's
      // start time, after close has dropped the old span's records.
      keep(bytes);
    }
    if (options_.close_running_lap) {
      // This runs after the last record, so there is no stream to resume. The span ends at
      // record_limit(file_).
      if (auto running = detector_.running_lap(record_limit(file_)))
        IBT_TRY(close(*running, nullptr));
    }
    return {};
  }

 private:
  void keep(RecordBytes record) {
    if (overflowed_) return;
    // At the limit, any records already kept are dropped and the span is marked overflowed. With
    // max_kept_records 0, the first record overflows and client_.keep is never called.
    if (kept_ == options_.max_kept_records) {
      overflowed_ = true;
      if (kept_ != 0) client_.drop_kept();
      return;
    }
    client_.keep(record, detector_.current_start_time());
    ++kept_;
  }

  /// Hands a closed span to the client; the pass goes on with `stream` (none at the end).
  Result<void> close(const LapSpan& span, RecordStream* stream) {
    // Records are read again only when the client wants them and its kept set is incomplete. For
    // example, a 1500-record span with a limit of 1000 overflows and is reread in full.
    if (client_.wants_records(span) && (overflowed_ || kept_ != span_record_count(span))) {
      IBT_TRY(read_again(span));
      if (stream != nullptr) IBT_TRY(stream->resume());
    }
    IBT_TRY(client_.lap(span));
    // After every lap the kept records are cleared and the overflow flag is reset, so each span
    // starts counting from 0.
    if (kept_ != 0) client_.drop_kept();
    kept_ = 0;
    overflowed_ = false;
    return {};
  }

  Result<void> read_again(const LapSpan& span) {
    // Any partial set is discarded first, then the span's records are kept from its first record,
    // all with the span's start time.
    if (kept_ != 0) client_.drop_kept();
    const std::uint64_t count = span_record_count(span);
    auto records = RecordStream::open(file_, span.start_record, count);
    if (!records) return Failure(std::move(records).error());
    for (std::uint64_t i = 0; i < count; ++i) {
      auto record = records->next();
      if (!record) return Failure(std::move(record).error());
      client_.keep(*record, span.start_time);
    }
    kept_ = count;
    return {};
  }

  IbtFile& file_;
  const LapBoundaryChannels& channels_;
  const LapPassOptions& options_;
  LapPassClient& client_;
  LapBoundaryDetector detector_;
  std::uint64_t kept_ = 0;   // records of the running span given to the client
  bool overflowed_ = false;  // the running span outgrew max_kept_records
};

/// Collects the spans, without records.
class SpanList final : public LapPassClient {
 public:
  // Because it never wants records, close never reads a span again.
  bool wants_records(const LapSpan& /*span*/) override { return false; }
  void keep(RecordBytes /*record*/, double /*span_start_time*/) override {}
  void drop_kept() override {}
  Result<void> lap(const LapSpan& span) override {
    spans.push_back(span);
    return {};
  }
  std::vector<LapSpan> spans;
};

}  // namespace

Result<void> pass_laps(IbtFile& file, const LapBoundaryChannels& channels,
                       const LapPassOptions& options, LapPassClient& client) {
  return LapPass(file, channels, options, client).run();
}

Result<std::vector<LapSpan>> detect_lap_spans(IbtFile& file, const LapBoundaryChannels& channels,
                                              bool close_running_lap) {
  SpanList list;
  // A limit of 0 kept records, together with SpanList, means no record is ever kept or read again.
  IBT_TRY(pass_laps(file, channels, LapPassOptions{close_running_lap, 0}, list));
  return std::move(list.spans);
}

}  // namespace ibt
