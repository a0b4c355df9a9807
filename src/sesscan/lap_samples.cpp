#include "sesscan/lap_samples.h"

#include <cmath>

#include "telemetry/numeric.h"
#include "telemetry/sample_table.h"

namespace sesscan {

telemetry::Result<SampleChannels> resolve_sample_channels(const telemetry::IbtFile& file) {
  return telemetry::resolve_channels(file, kChannels);
}

std::uint32_t milliseconds_since(double session_time, double start_time) {
  return telemetry::saturate_u32(telemetry::round_half_away((session_time - start_time) * 1000.0));
}

RecordValues read_record_values(telemetry::RecordBytes record, const SampleChannels& channels,
                                double start_time) {
  RecordValues v = telemetry::decode_record<kChannels, RecordValues>(record, channels);
  v.time_ms = milliseconds_since(v.session_time, start_time);
  return v;
}

SampleRow encode_row(const RecordValues& v, double start_time) {
  SampleRow row = telemetry::encode_row<kFields, SampleRow>(v, start_time);
  // Inequality, not a range test: a position that is not a number is written (as 0).
  if (v.lat != 0.0 && v.lon != 0.0) row.present |= SampleRow::kGps;
  row.fl = static_cast<std::uint8_t>(24 | (v.abs_active ? 1 : 0) | (v.tc_active ? 2 : 0) |
                                     (v.drs_status == 2 ? 4 : 0));
  return row;
}

void SampleArray::write(telemetry::JsonWriter& writer) const {
  telemetry::write_sample_table<kFields>(writer, std::span<const SampleRow>(rows_));
}

}  // namespace sesscan
