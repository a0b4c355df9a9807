// SPDX-License-Identifier: MIT
#include "sesscan/lap_samples.h"

#include <cmath>

#include "telemetry/numeric.h"
#include "telemetry/sample_table.h"

namespace sesscan {

ibt::Result<SampleChannels> resolve_sample_channels(const ibt::IbtFile& file) {
  return ibt::resolve_channels(file, kChannels);
}

RecordValues read_record_values(ibt::RecordBytes record, const SampleChannels& channels) {
  return ibt::decode_record<kChannels, RecordValues>(record, channels);
}

SampleRow encode_row(const RecordValues& v) {
  SampleRow row = ibt::encode_row<kFields, SampleRow>(v);
  // lt and ln count as present only on records ibt::is_gps_record accepts; every other member
  // comes from kFields.
  if (ibt::is_gps_record(v.lat, v.lon)) row.present |= SampleRow::kGps;
  // Flag bits: 1 for ABS active, 2 for traction control, 4 when drs_status is exactly 2; bits 8
  // and 16 (24) are always set. ABS with DRS 2 gives 24 | 1 | 4 = 29.
  row.fl = static_cast<std::uint8_t>(24 | (v.abs_active ? 1 : 0) | (v.tc_active ? 2 : 0) |
                                     (v.drs_status == 2 ? 4 : 0));
  return row;
}

}  // namespace sesscan
