// SPDX-License-Identifier: MIT
// The hot paths of writing documents: float text, a sample object, both writer forms.

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "ibt/json_writer.h"
#include "sesscan/lap_samples.h"
#include "telemetry/document_forms.h"
#include "telemetry/float_text.h"

namespace {

/// Discards text, counting it.
class NullSink : public ibt::TextSink {
 public:
  // Never fails: it only adds each piece's length to bytes, so the timing covers the writer's own
  // formatting and buffering and no output device.
  ibt::Result<void> write(std::string_view text) override {
    bytes += text.size();
    return {};
  }
  std::size_t bytes = 0;
};

// Formats 1024 fixed values per iteration; each value counts as one item processed.
void BM_FloatText(benchmark::State& state) {
  std::vector<double> values;
  for (int i = 0; i < 1024; ++i)
    values.push_back(static_cast<double>(static_cast<float>(std::sin(i) * 80.0)));
  char buf[ibt::kFloatTextMax];
  std::size_t n = 0;
  for (auto _ : state) {
    // Summing what each call returns into n keeps the formatting from being optimized away.
    for (double v : values) n += ibt::format_json_double(v, buf);
    benchmark::DoNotOptimize(n);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long>(values.size()));
}
BENCHMARK(BM_FloatText);

// The values vary with i so consecutive rows differ: lap_dist_pct repeats every 5000 samples (i =
// 2500 gives 0.5), and brake is 0.4 only on every seventh sample.
sesscan::RecordValues sample_at(int i) {
  sesscan::RecordValues s;
  s.session_time = i * 0.017;
  s.time_ms = ibt::session_document_time_ms(s.session_time, 0.0);
  s.speed = 40.0f + static_cast<float>(std::sin(i * 0.01)) * 30.0f;
  s.lap_dist_pct = static_cast<float>(i % 5000) / 5000.0f;
  s.brake = i % 7 == 0 ? 0.4f : 0.0f;
  s.throttle = 0.8f;
  s.gear = 4;
  s.rpm = 9000.0f + static_cast<float>(i % 100);
  s.steering = 0.05f;
  s.lat_accel = 12.0f;
  s.long_accel = -3.0f;
  s.yaw_rate = 0.3f;
  s.yaw = 1.2f;
  s.pitch = 0.01f;
  s.vert_accel = 0.5f;
  s.fuel_level = 20.0f;
  s.tire_temp = {80.0f, 81.0f, 79.0f, 78.0f};
  s.tire_wear = {0.98f, 0.97f, 0.99f, 0.96f};
  return s;
}

void BM_EncodeSample(benchmark::State& state) {
  const sesscan::RecordValues s = sample_at(123);
  // Encodes the same fixed sample on every iteration.
  for (auto _ : state) benchmark::DoNotOptimize(sesscan::encode_row(s));
}
BENCHMARK(BM_EncodeSample);

/// A lap of 5000 sample objects written in the pretty (indent 2) or compact (indent 0) form.
void BM_WriteSamples(benchmark::State& state) {
  std::vector<sesscan::SampleRow> rows;
  // Rows are encoded once, before the timed loop, so only the writing is measured.
  for (int i = 0; i < 5000; ++i) rows.push_back(sesscan::encode_row(sample_at(i)));
  const sesscan::SampleArray samples(std::move(rows));
  std::size_t bytes = 0;
  for (auto _ : state) {
    NullSink sink;
    // state.range(0) is the indent given by Arg(2) or Arg(0) below.
    ibt::JsonWriter writer(sink, static_cast<int>(state.range(0)), 1 << 16);
    samples.write(writer);
    (void)writer.finish();
    // Only the last iteration's count is kept; multiplying it by the iteration count assumes every
    // iteration writes the same samples to the same number of bytes.
    bytes = sink.bytes;
  }
  state.SetBytesProcessed(state.iterations() * static_cast<long>(bytes));
}
BENCHMARK(BM_WriteSamples)->Arg(2)->Arg(0);

}  // namespace
