// SPDX-License-Identifier: MIT
#pragma once
// The samples of a lap: records decoded into RecordValues for the analyses and encoded into the
// compact rows of the session document's sample objects.

#include <cstdint>
#include <span>
#include <vector>

#include "ibt/ibt_file.h"
#include "ibt/json.h"
#include "ibt/result.h"
#include "sesscan/sample_fields.h"

namespace sesscan {

using SampleChannels = ibt::ChannelHandles<kChannels.size()>;

/// Looks the channels up in their fixed order; the first channel that does not fit in a record
/// ends the run.
ibt::Result<SampleChannels> resolve_sample_channels(const ibt::IbtFile& file);

/// The values of one record. time_ms is left 0: it counts from the start of the record's lap,
/// which the caller knows (ibt::session_document_time_ms).
RecordValues read_record_values(ibt::RecordBytes record, const SampleChannels& channels);

/// The sample object of one record; its "ts" is the record's time_ms.
SampleRow encode_row(const RecordValues& values);

/// The samples array of a lap, written from its rows.
using SampleArray = ibt::SampleTableValue<kFields, SampleRow>;

}  // namespace sesscan
