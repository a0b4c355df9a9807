// SPDX-License-Identifier: MIT
// Reading records through the buffered reader and taking channel values out of them.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "ibt/ibt_file.h"
#include "ibtwrite/ibt_writer.h"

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
    auto file = ibt::open_ibt_file(recording(), ibt::OpenOptions{});
    const auto time = *ibt::resolve_channel(*file, "SessionTime", ibt::ChannelRead::F64);
    const auto speed = *ibt::resolve_channel(*file, "Speed", ibt::ChannelRead::F32);
    // Records as the tools read them: in batches through a record stream.
    const auto count = static_cast<std::uint64_t>(file->record_count);
    auto records = ibt::RecordStream::open(*file, 0, count);
    for (std::uint64_t i = 0; i < count; ++i) {
      const ibt::RecordBytes record = *records->next();
      sum += ibt::read_f64(record, time) + ibt::read_f32(record, speed);
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(state.iterations() * 20000L * 1200L);
}
BENCHMARK(BM_ReadRecords);

}  // namespace
