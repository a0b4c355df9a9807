// SPDX-License-Identifier: MIT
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

/// The values of one record. time_ms is left 0: it counts from the start of the record's lap,
/// which the caller knows (telemetry::session_document_time_ms).
RecordValues read_record_values(telemetry::RecordBytes record, const SampleChannels& channels);

/// The sample object of one record; its "ts" is the record's time_ms.
SampleRow encode_row(const RecordValues& values);

/// The samples array of a lap, written from its rows.
using SampleArray = telemetry::SampleTableValue<kFields, SampleRow>;

}  // namespace sesscan
