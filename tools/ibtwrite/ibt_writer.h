// SPDX-License-Identifier: MIT
#pragma once
// Writes IBT recordings: the 112-byte header, the 32-byte disk header, the channel headers, the
// session-information text and the sample records. Used by the test fixtures (small recordings
// stated in a few lines, with any header field overridable) and by the recording generator
// (long recordings streamed record by record).

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ibt/ibt_file.h"

namespace ibtwrite {

/// The channel type codes, as the reader knows them.
using VarType = ibt::VarType;

/// Width in bytes of one element of a channel type.
int type_width(VarType type);

struct ChannelDef {
  std::string name;  // written into the 32-byte name field, NUL padded (longer names are cut)
  VarType type = VarType::Float;
  std::int32_t offset = 0;  // byte offset of the value inside every record
  std::int32_t count = 1;   // array length (only stored in the header)
  std::string unit;         // stored in the header only
};

/// The file layout. Everything not overridden is derived: the channel headers follow the disk
/// header at 144, the session text follows the channel headers, record 0 follows the text.
struct IbtLayout {
  std::vector<ChannelDef> channels;
  std::string session_text;  // raw bytes as stored
  std::int32_t record_length = 0;
  std::optional<std::int32_t> record_count;  // the fixture fills in the number of records added

  std::optional<std::int32_t> session_info_length;
  std::optional<std::int32_t> session_info_offset;
  std::optional<std::int32_t> channel_count;
  std::optional<std::int32_t> channel_header_offset;
  std::optional<std::int32_t> data_offset;
};

/// Positions derived from a layout (before overrides).
struct IbtOffsets {
  std::int32_t channel_header_offset;
  std::int32_t session_info_offset;
  std::int32_t data_offset;
};
IbtOffsets natural_offsets(const IbtLayout& layout);

/// Every byte of the file before record 0 (headers, channel table, session text).
std::string encode_prefix(const IbtLayout& layout);

/// One sample record being filled; values are stored little-endian at byte offsets.
class RecordBuffer {
 public:
  explicit RecordBuffer(std::size_t length) : bytes_(length, '\0') {}
  template <class T>
  void put(std::size_t offset, T value) {
    if (offset + sizeof(T) <= bytes_.size()) std::memcpy(bytes_.data() + offset, &value, sizeof(T));
  }
  /// Stores value in the representation of the channel's type (bool and char as one byte).
  void set(const ChannelDef& channel, double value, int element = 0);
  void clear() { std::fill(bytes_.begin(), bytes_.end(), '\0'); }
  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

/// A small recording built in memory for tests: channels get consecutive offsets (wide enough
/// for their type), records are filled by channel name.
class IbtFixture {
 public:
  /// Adds a channel at the next free offset (or at an explicit one) and returns its offset.
  std::int32_t add_channel(std::string name, VarType type, std::optional<std::int32_t> offset = {});
  /// Appends a record with the given values (channel name, value); other channels stay 0.
  void add_record(std::initializer_list<std::pair<std::string_view, double>> values);
  /// Appends raw record bytes (must be record_length bytes for a well-formed file).
  void add_raw_record(std::string bytes) { records_.push_back(std::move(bytes)); }
  /// The record buffer of record i, for direct edits.
  std::string& record(std::size_t i) { return records_.at(i); }

  IbtLayout& layout() { return layout_; }
  const ChannelDef* find(std::string_view name) const;

  /// The whole file. record_count and record_length default to what was added.
  std::string bytes() const;
  /// Writes bytes() to path (optionally cut after `truncate_at` bytes).
  void write(const std::string& path, std::optional<std::size_t> truncate_at = {}) const;

 private:
  IbtLayout layout_;
  std::vector<std::string> records_;
  std::int32_t next_offset_ = 0;
  bool record_length_fixed_ = false;
};

}  // namespace ibtwrite
