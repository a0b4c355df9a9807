// SPDX-License-Identifier: MIT
#include "recording.h"

#include <cstring>
#include <limits>

#include "telemetry/text_decode.h"

namespace ibt_capi {

using ibt::Failure;
using ibt::Result;

namespace {

namespace layout = ibt::ibt_channel_header;

// Decodes one fixed-size text field of the channel header, taking size bytes at offset at of the
// header's raw bytes.
std::string header_text(const ibt::VarHeader& h, std::size_t at, std::size_t size) {
  return ibt::decode_ibt_text(std::span(h.raw.data() + at, size));
}

using ibt::VarType;

// Compares a raw type code from the file with a known type; a code outside the enum matches none.
bool is_type(std::int32_t type, VarType which) {
  return type == static_cast<std::int32_t>(which);
}

// The width of one value in bytes; 0 marks an unknown type code, which makes describe_channel mark
// the channel unreadable, so as_double and the copies in read_channels never meet such a type.
std::size_t value_size(std::int32_t type) {
  if (is_type(type, VarType::Char) || is_type(type, VarType::Bool)) return 1;
  if (is_type(type, VarType::Int) || is_type(type, VarType::Bitfield) ||
      is_type(type, VarType::Float))
    return 4;
  if (is_type(type, VarType::Double)) return 8;
  return 0;
}

// The description field has no size constant of its own; it runs from its offset up to where the
// unit field starts.
ChannelMeta describe_channel(const ibt::VarHeader& h, std::int64_t record_length) {
  ChannelMeta c;
  c.name = header_text(h, layout::kName, layout::kNameSize);
  c.unit = header_text(h, layout::kUnit, layout::kUnitSize);
  c.description = header_text(h, layout::kDescription, layout::kUnit - layout::kDescription);
  c.type = h.type_code();
  c.count = h.count();
  c.offset = h.value_offset();
  c.value_size = value_size(c.type);
  // All in 64 bits: offset and count are 32-bit values of the file, the size at most 8.
  const std::int64_t bytes =
      static_cast<std::int64_t>(c.count) * static_cast<std::int64_t>(c.value_size);
  // Example: a Float channel with offset 100 and count 3 covers 12 bytes, so it is readable when
  // record_length is at least 112; a count of 0, a negative offset or an unknown type is never
  // readable.
  c.readable = c.value_size != 0 && c.count > 0 && c.offset >= 0 && record_length >= 0 &&
               c.offset + bytes <= record_length;
  return c;
}

// memcpy because p points into record bytes at any offset, which need not be aligned for T.
template <class T>
double load_as_double(const unsigned char* p) {
  T v;
  std::memcpy(&v, p, sizeof(T));
  return static_cast<double>(v);
}

/// One value of a channel at p, as a double (the type is one value_size knows).
double as_double(const unsigned char* p, std::int32_t type) {
  // The byte is read as unsigned, so 0xFF gives 255.0, not -1.0.
  if (is_type(type, VarType::Char)) return static_cast<double>(*p);
  if (is_type(type, VarType::Bool)) return *p != 0 ? 1.0 : 0.0;
  if (is_type(type, VarType::Int)) return load_as_double<std::int32_t>(p);
  if (is_type(type, VarType::Bitfield)) return load_as_double<std::uint32_t>(p);
  if (is_type(type, VarType::Float)) return load_as_double<float>(p);
  return load_as_double<double>(p);
}

ibt::Error invalid(std::string message) {
  return ibt::invalid_input(std::move(message));
}

}  // namespace

// The constructor is private, hence new; when open fails the half-built recording is dropped and
// only the error is returned.
Result<std::unique_ptr<Recording>> Recording::open_path(const std::string& path) {
  std::unique_ptr<Recording> rec(new Recording(ByteSource{path, {}, false}));
  IBT_TRY(rec->open());
  return rec;
}

Result<std::unique_ptr<Recording>> Recording::open_bytes(std::vector<unsigned char> bytes) {
  std::unique_ptr<Recording> rec(new Recording(ByteSource{{}, std::move(bytes), true}));
  IBT_TRY(rec->open());
  return rec;
}

// Only the headers and channel metadata are read here; session text, session meta and laps wait
// for their first call.
Result<void> Recording::open() {
  auto input = source_.open();
  if (!input) return Failure(std::move(input).error());
  // Records are found as the session analysis finds them: where data_offset points, or after the
  // session text when it does not point anywhere.
  auto opened = ibt::read_ibt_headers(ibt::BufferedReader(std::move(*input)),
                                      ibt::RecordStart::DataOffsetOrAfterSessionText);
  if (!opened) return Failure(std::move(opened).error());
  file_.emplace(std::move(*opened));
  IBT_TRY(ibt::read_channel_headers(*file_));
  channels_.reserve(file_->channels.size());
  for (const ibt::VarHeader& h : file_->channels)
    channels_.push_back(describe_channel(h, file_->record_length));
  return {};
}

std::uint64_t Recording::record_count() const {
  // A negative count in the header is clamped to 0, so read_channels accepts only an empty range
  // then.
  return file_->record_count < 0 ? 0 : static_cast<std::uint64_t>(file_->record_count);
}

// Cached on first success: the text is moved out of the file and cleared there, so it is held
// once; a failed read is not cached and the next call tries again.
Result<const std::string*> Recording::session_text() {
  if (!session_text_) {
    IBT_TRY(ibt::read_session_text(*file_));
    session_text_ = std::move(file_->session_text);
    file_->session_text.clear();
  }
  return &*session_text_;
}

// Parsing goes through session_text, so it reuses the cached text; the returned pointer stays
// valid while the recording lives.
Result<const ibt::SessionMeta*> Recording::session_meta() {
  if (!meta_) {
    auto text = session_text();
    if (!text) return Failure(std::move(text).error());
    meta_ = ibt::parse_session_meta(**text);
  }
  return &*meta_;
}

// Any of the three channels missing fails the call, and nothing is cached, so each later call
// resolves again.
Result<const std::vector<LapInfo>*> Recording::laps() {
  if (laps_) return &*laps_;
  auto resolve = [&](const char* name, ibt::ChannelRead read) {
    return ibt::resolve_channel(*file_, name, read);
  };
  auto time = resolve("SessionTime", ibt::ChannelRead::F64);
  if (!time) return Failure(std::move(time).error());
  auto lap = resolve("Lap", ibt::ChannelRead::I32);
  if (!lap) return Failure(std::move(lap).error());
  auto pct = resolve("LapDistPct", ibt::ChannelRead::F32);
  if (!pct) return Failure(std::move(pct).error());
  // The session analysis reads SessionTime only from a channel declared double and closes the
  // running lap; the lap extraction reads its eight bytes as they are and does not. From a
  // channel declared double both read the same, so one pass gives both: the extraction's spans
  // are the session's without the running lap, which ends at the record limit.
  auto session = ibt::detect_lap_spans(*file_, {*time, *lap, *pct, false}, true);
  if (!session) return Failure(std::move(session).error());
  // Only when SessionTime is not declared double do the two readings differ, and only then is a
  // second pass run, without closing the running lap.
  const bool declared_double = is_type(time->type_code, VarType::Double);
  std::vector<ibt::LapSpan> extraction_pass;
  if (!declared_double) {
    auto spans = ibt::detect_lap_spans(*file_, {*time, *lap, *pct, true}, false);
    if (!spans) return Failure(std::move(spans).error());
    extraction_pass = std::move(*spans);
  }
  const std::vector<ibt::LapSpan>& extraction = declared_double ? *session : extraction_pass;
  // An extraction span ending at this limit is the running lap, which the extraction never offers,
  // so it is skipped below.
  const std::uint64_t running_end = ibt::record_limit(*file_);

  std::vector<LapInfo> laps;
  laps.reserve(session->size());
  // Example: session lap 3 spans records 100 to 200, but the first valid extraction span numbered
  // 3 spans 150 to 200; then lap 3 is valid yet not extractable.
  for (const ibt::LapSpan& span : *session) {
    LapInfo info{span, ibt::span_is_valid(span), false};
    // The extraction takes the first valid span of a number.
    for (const ibt::LapSpan& offered : extraction) {
      if (offered.end_record == running_end) continue;
      if (offered.lap_number != span.lap_number || !ibt::span_is_valid(offered)) continue;
      info.extractable =
          offered.start_record == span.start_record && offered.end_record == span.end_record;
      break;
    }
    laps.push_back(info);
  }
  laps_ = std::move(laps);
  return &*laps_;
}

Result<void> Recording::read_channels(std::span<const ChannelDestination> reads,
                                      std::uint64_t first, std::uint64_t count) {
  // Written as count > records - first so first + count cannot overflow; with 10 records, first 8
  // and count 3, 3 > 2 is refused.
  const std::uint64_t records = record_count();
  if (first > records || count > records - first) {
    return Failure(invalid("records " + std::to_string(first) + " + " + std::to_string(count) +
                           " lie outside the recording's " + std::to_string(records) + " records"));
  }
  // Every destination is checked before any record is read, so a bad one leaves no buffer partly
  // written.
  for (const ChannelDestination& r : reads) {
    if (r.channel >= channels_.size())
      return Failure(invalid("no channel with index " + std::to_string(r.channel)));
    const ChannelMeta& c = channels_[r.channel];
    if (!c.readable) return Failure(invalid("channel " + c.name + " does not lie inside a record"));
    const std::size_t size = r.as_double ? sizeof(double) : c.value_size;
    // The bytes per record: each value widens to 8 bytes as double, else keeps its width in the
    // file.
    const auto per_record = static_cast<std::uint64_t>(c.count) * size;
    if (r.dst == nullptr && count != 0) return Failure(invalid("no buffer for channel " + c.name));
    // The division tests whether per_record * count would overflow before the multiplication is
    // made.
    if (count != 0 && (per_record > std::numeric_limits<std::uint64_t>::max() / count ||
                       per_record * count > r.dst_size)) {
      return Failure(invalid("the buffer for channel " + c.name + " holds " +
                             std::to_string(r.dst_size) + " bytes, too few for " +
                             std::to_string(count) + " records"));
    }
  }
  // A zero count succeeds after the checks, and then a null buffer is allowed.
  if (count == 0 || reads.empty()) return {};

  // Each record is read once and every destination is filled from it before the next.
  auto stream = ibt::RecordStream::open(*file_, first, count);
  if (!stream) return Failure(std::move(stream).error());
  for (std::uint64_t i = 0; i < count; ++i) {
    auto record = stream->next();
    if (!record) return Failure(std::move(record).error());
    const unsigned char* bytes = record->data();
    for (const ChannelDestination& r : reads) {
      const ChannelMeta& c = channels_[r.channel];
      const auto n = static_cast<std::size_t>(c.count);
      const unsigned char* src = bytes + c.offset;
      if (r.as_double) {
        // Copied as bytes: a caller's buffer need not be aligned for double.
        auto* dst = static_cast<unsigned char*>(r.dst) + i * n * sizeof(double);
        for (std::size_t k = 0; k < n; ++k) {
          const double v = as_double(src + k * c.value_size, c.type);
          std::memcpy(dst + k * sizeof(double), &v, sizeof(double));
        }
      } else if (is_type(c.type, VarType::Bool)) {
        // Bool values as 0 or 1, whatever byte the recording holds.
        auto* dst = static_cast<unsigned char*>(r.dst) + i * n;
        for (std::size_t k = 0; k < n; ++k) dst[k] = src[k] != 0 ? 1 : 0;
      } else {
        // Raw copy in the file's layout: a Float channel of count 3 fills 12 bytes per record,
        // record i at byte i * 12.
        const std::size_t run = n * c.value_size;
        std::memcpy(static_cast<unsigned char*>(r.dst) + i * run, src, run);
      }
    }
  }
  return {};
}

}  // namespace ibt_capi
