// SPDX-License-Identifier: MIT
#include "sesscan/lap_samples.h"

#include <cmath>

#include "telemetry/numeric.h"
#include "telemetry/sample_table.h"

namespace sesscan {

telemetry::Result<SampleChannels> resolve_sample_channels(const telemetry::IbtFile& file) {
  return telemetry::resolve_channels(file, kChannels);
}

RecordValues read_record_values(telemetry::RecordBytes record, const SampleChannels& channels) {
  return telemetry::decode_record<kChannels, RecordValues>(record, channels);
}

SampleRow encode_row(const RecordValues& v) {
  SampleRow row = telemetry::encode_row<kFields, SampleRow>(v);
  if (telemetry::is_gps_record(v.lat, v.lon)) row.present |= SampleRow::kGps;
  row.fl = static_cast<std::uint8_t>(24 | (v.abs_active ? 1 : 0) | (v.tc_active ? 2 : 0) |
                                     (v.drs_status == 2 ? 4 : 0));
  return row;
}

}  // namespace sesscan
