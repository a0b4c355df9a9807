// SPDX-License-Identifier: MIT
#include "ibt/ibt_file.h"

#include <algorithm>
#include <limits>

#include "telemetry/text_decode.h"

namespace ibt {
namespace {

// Reads a 32-bit signed field in native byte order; widened to 64 bits so that sums such as
// session_info_offset + session_info_length cannot overflow.
std::int64_t field_i32(std::span<const unsigned char> bytes, std::size_t at) {
  std::int32_t v;
  std::memcpy(&v, bytes.data() + at, 4);
  return v;
}

Error negative_record_length() {
  return invalid_data("record length is negative");
}

}  // namespace

// Reads the main header and then the disk header after it, so the reader must stand at the
// recording's start; fields are stored unchecked, and each negative length is refused only by the
// step that uses it.
Result<IbtFile> read_ibt_headers(BufferedReader reader, RecordStart record_start) {
  IbtFile file(std::move(reader));
  file.record_start = record_start;

  std::array<unsigned char, ibt_header::kSize> header{};
  IBT_TRY(file.reader.read_exact(header));
  file.version = static_cast<std::int32_t>(field_i32(header, ibt_header::kVersion));
  file.tick_rate = static_cast<std::int32_t>(field_i32(header, ibt_header::kTickRate));
  file.session_info_length = field_i32(header, ibt_header::kSessionInfoLength);
  file.session_info_offset = field_i32(header, ibt_header::kSessionInfoOffset);
  file.channel_count = field_i32(header, ibt_header::kChannelCount);
  file.channel_header_offset = field_i32(header, ibt_header::kChannelHeaderOffset);
  file.record_length = field_i32(header, ibt_header::kRecordLength);
  file.data_offset = field_i32(header, ibt_header::kDataOffset);

  std::array<unsigned char, ibt_disk_header::kSize> disk{};
  IBT_TRY(file.reader.read_exact(disk));
  // The disk header's field offsets count from the start of the file, so the main header's size is
  // subtracted to index the disk bytes just read.
  file.record_count =
      static_cast<std::int32_t>(field_i32(disk, ibt_disk_header::kRecordCount - ibt_header::kSize));
  return file;
}

Result<void> read_session_text(IbtFile& file) {
  // Refused here because a negative length would become a huge count once cast to unsigned.
  if (file.session_info_length < 0) {
    return Failure(invalid_data("session information length is negative"));
  }
  IBT_TRY(file.reader.seek(file.session_info_offset));
  std::vector<unsigned char> bytes;
  IBT_TRY(
      file.reader.read_exact_growing(bytes, static_cast<std::uint64_t>(file.session_info_length)));
  file.session_text = decode_ibt_text(bytes);
  return {};
}

Result<void> read_channel_headers(IbtFile& file) {
  IBT_TRY(file.reader.seek(file.channel_header_offset));
  file.channels.clear();
  // One exact read per header; the table grows only with headers that were actually read.
  for (std::int64_t i = 0; i < file.channel_count; ++i) {
    VarHeader header;
    IBT_TRY(file.reader.read_exact(header.raw));
    file.channels.push_back(header);
  }
  return {};
}

// The session text (when asked for) is read before the channel headers; each step seeks to its own
// offset, so the reader ends up after the channel table.
Result<IbtFile> open_ibt_file(BufferedReader reader, const OpenOptions& options) {
  auto file = read_ibt_headers(std::move(reader), options.record_start);
  if (!file) return file;
  if (options.read_session_text) IBT_TRY(read_session_text(*file));
  IBT_TRY(read_channel_headers(*file));
  return file;
}

Result<IbtFile> open_ibt_file(const std::string& path, const OpenOptions& options) {
  auto reader = BufferedReader::open(path);
  if (!reader) return Failure(std::move(reader).error());
  return open_ibt_file(std::move(*reader), options);
}

// Linear search that returns the first header whose decoded name equals name, or nullptr when none
// does; a later duplicate is never found.
const VarHeader* find_channel(std::span<const VarHeader> channels, std::string_view name) {
  for (const VarHeader& header : channels) {
    if (decode_ibt_text(header.name_bytes()) == name) return &header;
  }
  return nullptr;
}

Result<std::uint64_t> data_start(const IbtFile& file) {
  std::int64_t start = file.data_offset;
  // A data_offset of zero or below then means the records follow the session text: offset 1000
  // plus length 500 gives start 1500.
  if (file.record_start == RecordStart::DataOffsetOrAfterSessionText && start <= 0) {
    start = file.session_info_offset + file.session_info_length;
  }
  // A negative start is passed on as it stands: the seek to it is refused by the system.
  return static_cast<std::uint64_t>(start);
}

namespace {

/// Positions the reader at record index.
Result<void> seek_record(IbtFile& file, std::uint64_t index) {
  if (file.record_length < 0) return Failure(negative_record_length());
  auto start = data_start(file);
  if (!start) return Failure(std::move(start).error());
  const auto length = static_cast<std::uint64_t>(file.record_length);
  const auto base = static_cast<std::int64_t>(*start);
  // A record that lies beyond any possible file position cannot be read.
  constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  // Index times length, and then base plus that product, must stay within int64; otherwise the
  // record lies past any position and reads as end of file. A length of 0 puts every record at
  // base.
  if (length != 0 && index > kMax / length) return Failure(unexpected_eof());
  const std::uint64_t offset = index * length;
  if (base >= 0 && offset > kMax - static_cast<std::uint64_t>(base))
    return Failure(unexpected_eof());
  return file.reader.seek(base + static_cast<std::int64_t>(offset));
}

/// Reads the record at the reader's position into file.record.
Result<RecordBytes> read_record(IbtFile& file) {
  if (file.record_length < 0) return Failure(negative_record_length());
  const auto length = static_cast<std::size_t>(file.record_length);
  // The buffer is reused when its size already matches; otherwise the growing read resizes it
  // without trusting a huge length. The returned bytes view file.record and are overwritten by the
  // next read.
  if (file.record.size() != length) {
    IBT_TRY(file.reader.read_exact_growing(file.record, length));
  } else {
    IBT_TRY(file.reader.read_exact(file.record));
  }
  return RecordBytes(file.record);
}

}  // namespace

Result<RecordBytes> read_record_at(IbtFile& file, std::uint64_t index) {
  IBT_TRY(seek_record(file, index));
  return read_record(file);
}

// Seeks once to the first record; after that records are read in sequence, so any other read
// through the same file moves the reader, and resume must be called before next.
Result<RecordStream> RecordStream::open(IbtFile& file, std::uint64_t first, std::uint64_t count) {
  IBT_TRY(seek_record(file, first));
  return RecordStream(file, first, count);
}

RecordStream::RecordStream(IbtFile& file, std::uint64_t first, std::uint64_t count)
    : file_(&file), next_in_file_(first), left_(count) {
  // Records per batch are kBatchBytes over the record length, but at least 1; a length of 0 or
  // below leaves per_batch_ unchanged.
  if (file.record_length > 0) {
    per_batch_ =
        std::max<std::size_t>(1, kBatchBytes / static_cast<std::size_t>(file.record_length));
  }
}

Result<void> RecordStream::resume() {
  return seek_record(*file_, next_in_file_);
}

Result<RecordBytes> RecordStream::read_one() {
  ++next_in_file_;
  return read_record(*file_);
}

Result<RecordBytes> RecordStream::next() {
  const auto length = static_cast<std::size_t>(file_->record_length);
  // Serves the current batch first; each view points into batch_ and stays valid only until the
  // next batch is read.
  if (at_ < size_) {
    const RecordBytes record(batch_.data() + at_, length);
    at_ += length;
    return record;
  }
  if (per_batch_ == 1) {
    if (left_ > 0) --left_;
    return read_one();
  }
  // A batch is never larger than kBatchBytes, so it is allocated as it stands.
  const auto records = static_cast<std::size_t>(std::min<std::uint64_t>(left_, per_batch_));
  // Once the count is used up, each later call still reads one record.
  if (records == 0) return read_one();
  batch_.resize(records * length);
  IBT_TRY(file_->reader.read_exact(batch_));
  left_ -= records;
  next_in_file_ += records;
  size_ = batch_.size();
  // The batch's first record is returned now, so the cursor starts at the second.
  at_ = length;
  return RecordBytes(batch_.data(), length);
}

Result<ChannelHandle> resolve_channel(const IbtFile& file, std::string_view name,
                                      ChannelRead read) {
  const VarHeader* header = find_channel(file.channels, name);
  // An absent channel is not an error; it yields a default ChannelHandle.
  if (header == nullptr) return ChannelHandle{};
  if (file.record_length < 0) return Failure(negative_record_length());
  // F64 reads take 8 bytes, and Bool takes 1 only for a channel stored as Bool, otherwise 4.
  // Example: offset 96 with width 8 needs a record of at least 104 bytes.
  std::int64_t width = 4;
  switch (read) {
    case ChannelRead::F64:
    case ChannelRead::F64Raw:
      width = 8;
      break;
    case ChannelRead::Bool:
      width = header->type_code() == static_cast<std::int32_t>(VarType::Bool) ? 1 : 4;
      break;
    default:
      width = 4;
      break;
  }
  const std::int64_t offset = header->value_offset();
  if (offset < 0 || offset + width > file.record_length) {
    return Failure(invalid_data("channel " + std::string(name) + " does not fit in a record of " +
                                std::to_string(file.record_length) + " bytes"));
  }
  return ChannelHandle{offset, header->type_code()};
}

}  // namespace ibt
