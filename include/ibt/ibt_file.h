// SPDX-License-Identifier: MIT
#pragma once
// An opened IBT recording: its header values, channel table, optional session text, and record
// access through one buffered reader and one reused record buffer. Channels are resolved once by
// name and then read from each record with the typed read of their kind.
//
//   auto file = ibt::open_ibt_file("session.ibt", ibt::OpenOptions{.read_session_text = true});
//   if (!file) return ibt::Failure(std::move(file).error());
//   auto speed = ibt::resolve_channel(*file, "Speed", ibt::ChannelRead::F32);
//   if (!speed) return ibt::Failure(std::move(speed).error());
//   auto records = ibt::RecordStream::open(*file, 0, file->record_count);
//   if (!records) return ibt::Failure(std::move(records).error());
//   for (std::int32_t i = 0; i < file->record_count; ++i) {
//     auto record = records->next();
//     if (!record) return ibt::Failure(std::move(record).error());
//     use(ibt::read_f32(*record, *speed));  // m/s; 0 when the recording has no Speed
//   }

#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ibt/buffered_reader.h"
#include "ibt/ibt_layout.h"
#include "ibt/result.h"

namespace ibt {

enum class VarType : std::int32_t {
  Char = 0,
  Bool = 1,
  Int = 2,
  Bitfield = 3,
  Float = 4,
  Double = 5
};

/// One channel header as stored (144 bytes).
struct VarHeader {
  std::array<unsigned char, ibt_channel_header::kSize> raw{};
  [[nodiscard]] std::int32_t type_code() const { return field(ibt_channel_header::kType); }
  [[nodiscard]] std::int32_t value_offset() const {
    return field(ibt_channel_header::kValueOffset);
  }
  /// Values of the channel in each record (an array channel has more than one).
  [[nodiscard]] std::int32_t count() const { return field(ibt_channel_header::kCount); }
  [[nodiscard]] std::span<const unsigned char, ibt_channel_header::kNameSize> name_bytes() const {
    return std::span<const unsigned char, ibt_channel_header::kNameSize>(
        raw.data() + ibt_channel_header::kName, ibt_channel_header::kNameSize);
  }

 private:
  [[nodiscard]] std::int32_t field(std::size_t at) const {
    std::int32_t v;
    std::memcpy(&v, raw.data() + at, 4);
    return v;
  }
};

/// Where record 0 lies: at data_offset as it stands, or, when data_offset is not positive, at
/// the end of the session text.
enum class RecordStart { DataOffset, DataOffsetOrAfterSessionText };

/// What opening a recording reads, and how its records are found.
struct OpenOptions {
  RecordStart record_start = RecordStart::DataOffset;
  /// Read and decode the session-information text (between the headers and the channel table).
  bool read_session_text = false;
};

struct IbtFile {
  explicit IbtFile(BufferedReader r) : reader(std::move(r)) {}
  BufferedReader reader;
  std::int32_t version = 0;
  std::int32_t tick_rate = 0;
  std::int64_t session_info_length = 0;
  std::int64_t session_info_offset = 0;
  std::int64_t channel_count = 0;
  std::int64_t channel_header_offset = 0;
  std::int64_t record_length = 0;
  std::int64_t data_offset = 0;
  std::int32_t record_count = 0;
  std::vector<VarHeader> channels;
  std::string session_text;
  RecordStart record_start = RecordStart::DataOffset;
  /// The one record buffer, sized at the first record read.
  std::vector<unsigned char> record;
};

/// Reads the header and the disk header from the reader's position (the start of the input).
Result<IbtFile> read_ibt_headers(BufferedReader reader, RecordStart record_start);
/// Seeks to the session-information text, reads and decodes it into file.session_text.
Result<void> read_session_text(IbtFile& file);
/// Seeks to the channel table and reads channel_count headers (none when it is not positive).
Result<void> read_channel_headers(IbtFile& file);

/// The headers, the session text when wanted, and the channel headers, in this order. A caller
/// that reports between the steps calls the three functions above itself.
Result<IbtFile> open_ibt_file(BufferedReader reader, const OpenOptions& options);
Result<IbtFile> open_ibt_file(const std::string& path, const OpenOptions& options);

/// The first channel header whose decoded name equals name exactly, or nothing.
const VarHeader* find_channel(std::span<const VarHeader> channels, std::string_view name);

/// File position of record 0.
Result<std::uint64_t> data_start(const IbtFile& file);
/// The bytes of one record.
using RecordBytes = std::span<const unsigned char>;

/// Reads record index into file.record and returns it (valid until the next read of the file).
Result<RecordBytes> read_record_at(IbtFile& file, std::uint64_t index);

/// Consecutive records of the file, from record `first` on, read in batches of about 64 KiB (one
/// exact read each, which bypasses the 8192-byte read buffer) instead of one record at a time:
/// the bytes are the same, with an eighth of the reads of the system. Never reads past the
/// `count` records asked for; a record longer than a batch is read on its own.
///
///   auto records = RecordStream::open(file, 0, 100);
///   if (!records) return Failure(std::move(records).error());
///   for (int i = 0; i < 100; ++i) {
///     auto record = records->next();
///     ...
///   }
class RecordStream {
 public:
  static constexpr std::size_t kBatchBytes = 1 << 16;

  /// A stream of count records from record first (the file is positioned there now).
  static Result<RecordStream> open(IbtFile& file, std::uint64_t first, std::uint64_t count);

  /// The next record, valid until the next call.
  Result<RecordBytes> next();
  /// Puts the file back where this stream goes on reading, after another read of the same file
  /// (another stream, read_record_at).
  Result<void> resume();

 private:
  RecordStream(IbtFile& file, std::uint64_t first, std::uint64_t count);
  /// One record into the file's record buffer (records longer than a batch, zero-byte records).
  Result<RecordBytes> read_one();

  IbtFile* file_;
  std::uint64_t next_in_file_;  // index of the next record read from the file
  std::uint64_t left_;          // records not yet read from the file
  std::size_t per_batch_ = 1;
  std::vector<unsigned char> batch_;
  std::size_t at_ = 0;    // next record's offset in batch_
  std::size_t size_ = 0;  // bytes of batch_ in use
};

// ---- Channel values ------------------------------------------------------------------------

/// How a channel is read; decides the bytes that must lie inside the record.
enum class ChannelRead { F32, F64, F64Raw, I32, I8, Bool };

/// A resolved channel: where its value lies in a record and its declared type. Absent channels
/// read as 0, 0.0 or false.
struct ChannelHandle {
  std::int64_t offset = -1;
  std::int32_t type_code = 0;
  [[nodiscard]] bool present() const { return offset >= 0; }
};

/// Looks a channel up by name and checks that the bytes its read needs lie inside a record;
/// a channel that does not fit is InvalidData ("channel {name} does not fit in a record of
/// {record_length} bytes"); a negative record length is InvalidData as well.
Result<ChannelHandle> resolve_channel(const IbtFile& file, std::string_view name, ChannelRead read);

namespace detail {
template <class T>
inline T load(RecordBytes record, const ChannelHandle& h) {
  T v{};
  if (h.offset >= 0 && static_cast<std::uint64_t>(h.offset) + sizeof(T) <= record.size()) {
    std::memcpy(&v, record.data() + h.offset, sizeof(T));
  }
  return v;
}
}  // namespace detail

/// The four bytes as a 32-bit float, whatever the declared type.
inline float read_f32(RecordBytes r, const ChannelHandle& h) {
  return detail::load<float>(r, h);
}
/// The eight bytes as a 64-bit float when the channel is declared double; 0.0 otherwise.
inline double read_f64(RecordBytes r, const ChannelHandle& h) {
  return h.type_code == static_cast<std::int32_t>(VarType::Double) ? detail::load<double>(r, h)
                                                                   : 0.0;
}
/// The eight bytes as a 64-bit float, whatever the declared type.
inline double read_f64_raw(RecordBytes r, const ChannelHandle& h) {
  return detail::load<double>(r, h);
}
/// The four bytes as a signed 32-bit integer, whatever the declared type.
inline std::int32_t read_i32(RecordBytes r, const ChannelHandle& h) {
  return detail::load<std::int32_t>(r, h);
}
/// The first byte as a signed 8-bit integer.
inline std::int8_t read_i8(RecordBytes r, const ChannelHandle& h) {
  return detail::load<std::int8_t>(r, h);
}
/// Bool channels: the byte is not 0; int channels: the integer is not 0; any other type: false.
inline bool read_bool(RecordBytes r, const ChannelHandle& h) {
  if (h.type_code == static_cast<std::int32_t>(VarType::Bool))
    return detail::load<std::uint8_t>(r, h) != 0;
  if (h.type_code == static_cast<std::int32_t>(VarType::Int))
    return detail::load<std::int32_t>(r, h) != 0;
  return false;
}

}  // namespace ibt
