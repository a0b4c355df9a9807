#pragma once
// Reads the records of one valid lap into LapSamples and into the compact sample objects of the
// session document.

#include <cstdint>
#include <memory>
#include <vector>

#include "sesscan/channels.h"
#include "sesscan/lap_sample.h"
#include "sesscan/track_outline.h"
#include "telemetry/ibt_file.h"
#include "telemetry/json.h"
#include "telemetry/lap_spans.h"

namespace sesscan {

/// One sample object of the session document, already encoded: the scaled integers, the rounded
/// speed and which of the optional members are present. About a fifth of its JSON text.
struct SampleRow {
  enum Present : std::uint16_t {
    kGps = 1 << 0,  // lt and ln
    kYawRate = 1 << 1,
    kYaw = 1 << 2,
    kClutch = 1 << 3,
    kPitch = 1 << 4,
    kRoll = 1 << 5,
    kVertAccel = 1 << 6,
    kFuel = 1 << 7,
    kTireTemp = 1 << 8,
    kTireWear = 1 << 9,
  };
  std::int64_t lt = 0, ln = 0;
  std::uint32_t ts = 0;
  float s = 0.0f;
  std::int32_t d = 0, b = 0, th = 0, g = 0, r = 0, st = 0, la = 0, lo = 0;
  std::int32_t yr = 0, yw = 0, cl = 0, pi = 0, ro = 0, va = 0, fu = 0;
  std::int32_t tt[4] = {}, tw[4] = {};
  std::uint16_t present = 0;
  std::uint8_t fl = 0;
};

/// The sample object of one LapSample.
SampleRow encode_sample(const LapSample& sample);

/// The samples array of a lap, written from its rows (members in ascending key order).
class SampleArray : public telemetry::JsonCustom {
 public:
  explicit SampleArray(std::vector<SampleRow> rows) : rows_(std::move(rows)) {}
  void write(telemetry::JsonWriter& writer) const override;
  const std::vector<SampleRow>& rows() const { return rows_; }

 private:
  std::vector<SampleRow> rows_;
};

/// The LapSample of the record in file.record, for a lap that started at start_time.
LapSample read_lap_sample(telemetry::RecordBytes record, const SessionChannels& channels,
                          double start_time);

struct LapRecords {
  LapSamples samples;
  std::vector<SampleRow> rows;
};

/// One seek to the span's first record, then its records in order.
telemetry::Result<LapRecords> read_lap_records(telemetry::IbtFile& file,
                                               const SessionChannels& channels,
                                               const telemetry::LapSpan& span);

/// The four values the track outline needs, from the span's records read again (one seek).
telemetry::Result<std::vector<OutlineInput>> read_outline_inputs(telemetry::IbtFile& file,
                                                                 const SessionChannels& channels,
                                                                 const telemetry::LapSpan& span);

}  // namespace sesscan
