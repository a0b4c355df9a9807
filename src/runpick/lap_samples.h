// SPDX-License-Identifier: MIT
#pragma once
// One compact sample per record of the extracted lap, and the running statistics behind the
// lap's summary.

#include <cstdint>

#include "ibt/ibt_file.h"
#include "ibt/result.h"
#include "runpick/sample_fields.h"

namespace runpick {

using SampleChannels = ibt::ChannelHandles<kChannels.size()>;

/// Looks the channels up in their fixed order; the first channel that does not fit in a record
/// ends the run.
ibt::Result<SampleChannels> resolve_sample_channels(const ibt::IbtFile& file);

/// The channel values of one record.
RecordValues read_record_values(ibt::RecordBytes record, const SampleChannels& channels);

/// The sample object of one record; start_time is the lap's start in seconds. Positions are set
/// later, once the lap's path is known.
SampleRow encode_row(RecordValues v, double start_time);

enum class PedalState { Braking, Throttle, Coasting };

/// Braking when Brake > 0.1, else throttle when Throttle > 0.1, else coasting.
PedalState classify_pedals(float brake, float throttle);

/// Running statistics over the lap's records, updated once per record.
struct LapTotals {
  float speed_sum = 0.0f;
  float max_speed = 0.0f;
  float max_rpm = 0.0f;
  float max_abs_lat_accel = 0.0f;
  float max_abs_long_accel = 0.0f;
  std::uint32_t brake_count = 0;
  std::uint32_t throttle_count = 0;
  std::uint32_t coast_count = 0;

  void add(const RecordValues& v);
};

/// The lap document's summary values.
struct LapSummary {
  float avg_speed = 0.0f;
  float max_speed = 0.0f;
  float max_lat_g = 0.0f;
  float max_long_g = 0.0f;
  std::int32_t max_rpm = 0;
  std::int32_t throttle_pct = 0;
  std::int32_t brake_pct = 0;
  std::int32_t coast_pct = 0;
};

/// The summary of a lap of record_count records (floats to two decimals, whole percentages).
LapSummary summarize_lap(const LapTotals& stats, std::uint64_t record_count);

}  // namespace runpick
