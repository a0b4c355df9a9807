#pragma once
// The samples of a lap: records decoded into RecordValues for the analyses and encoded into the
// compact rows of the session document's sample objects.

#include <cstdint>
#include <span>
#include <vector>

#include "sesscan/sample_fields.h"
#include "telemetry/ibt_file.h"
#include "telemetry/json.h"
#include "telemetry/result.h"

namespace sesscan {

using SampleChannels = telemetry::ChannelHandles<kChannels.size()>;

/// Looks the channels up in their fixed order; the first channel that does not fit in a record
/// ends the run.
telemetry::Result<SampleChannels> resolve_sample_channels(const telemetry::IbtFile& file);

/// Rounded milliseconds from start_time to session_time (seconds), saturated to 32 bits.
std::uint32_t milliseconds_since(double session_time, double start_time);

/// The values of one record, for a lap that started at start_time (seconds).
RecordValues read_record_values(telemetry::RecordBytes record, const SampleChannels& channels,
                                double start_time);

/// The sample object of one record of a lap that started at start_time.
SampleRow encode_row(const RecordValues& values, double start_time);

/// The samples array of a lap, written from its rows.
class SampleArray : public telemetry::JsonCustom {
 public:
  explicit SampleArray(std::vector<SampleRow> rows) : rows_(std::move(rows)) {}
  void write(telemetry::JsonWriter& writer) const override;
  const std::vector<SampleRow>& rows() const { return rows_; }

 private:
  std::vector<SampleRow> rows_;
};

}  // namespace sesscan
