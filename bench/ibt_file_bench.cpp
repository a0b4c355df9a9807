// SPDX-License-Identifier: MIT
// Reading records through the buffered reader and taking channel values out of them.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "ibtwrite/ibt_writer.h"
#include "telemetry/ibt_file.h"

namespace {

/// A recording of 20000 records of 1200 bytes, in the build folder.
const std::string& recording() {
  static const std::string path = [] {
    ibtwrite::IbtFixture fx;
    fx.add_channel("SessionTime", ibtwrite::VarType::Double);
    fx.add_channel("Speed", ibtwrite::VarType::Float);
    fx.layout().record_length = 1200;
    for (int i = 0; i < 20000; ++i) fx.add_record({{"SessionTime", i / 60.0}, {"Speed", i % 90}});
    std::string p = IBT_BENCH_DIR "/ibt-bench-records.ibt";
    fx.write(p);
    return p;
  }();
  return path;
}

void BM_ReadRecords(benchmark::State& state) {
  double sum = 0;
  for (auto _ : state) {
    auto file = telemetry::open_ibt_file(recording(), telemetry::OpenOptions{});
    const auto time =
        *telemetry::resolve_channel(*file, "SessionTime", telemetry::ChannelRead::F64);
    const auto speed = *telemetry::resolve_channel(*file, "Speed", telemetry::ChannelRead::F32);
    // Records as the tools read them: in batches through a record stream.
    const auto count = static_cast<std::uint64_t>(file->record_count);
    auto records = telemetry::RecordStream::open(*file, 0, count);
    for (std::uint64_t i = 0; i < count; ++i) {
      const telemetry::RecordBytes record = *records->next();
      sum += telemetry::read_f64(record, time) + telemetry::read_f32(record, speed);
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(state.iterations() * 20000L * 1200L);
}
BENCHMARK(BM_ReadRecords);

}  // namespace
