// SPDX-License-Identifier: MIT
#include "ibtwrite/ibt_writer.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>

#include "ibt/ibt_layout.h"

namespace ibtwrite {
namespace {

namespace header = ibt::ibt_header;
namespace channel_header = ibt::ibt_channel_header;
// The section sizes are cast to int32 so that offset sums stay in the header fields' 32-bit type.
constexpr auto kHeaderSize = static_cast<std::int32_t>(header::kSize);
constexpr auto kDiskHeaderSize = static_cast<std::int32_t>(ibt::ibt_disk_header::kSize);
constexpr auto kVarHeaderSize = static_cast<std::int32_t>(channel_header::kSize);

// Copies v's four bytes in host byte order at byte position at. The caller keeps at + 4 within
// out.
void put_i32(std::string& out, std::size_t at, std::int32_t v) {
  std::memcpy(out.data() + at, &v, 4);
}

}  // namespace

// Char and Bool take 1 byte and Double takes 8. Every other type (Int, Bitfield, Float) takes 4.
int type_width(VarType type) {
  switch (type) {
    case VarType::Char:
    case VarType::Bool:
      return 1;
    case VarType::Double:
      return 8;
    default:
      return 4;
  }
}

// The natural order is main header, disk header, channel headers back to back, session text, then
// records. For example, three channels put the session text at kHeaderSize + kDiskHeaderSize + 3 *
// kVarHeaderSize.
IbtOffsets natural_offsets(const IbtLayout& layout) {
  IbtOffsets o{};
  o.channel_header_offset = kHeaderSize + kDiskHeaderSize;
  o.session_info_offset =
      o.channel_header_offset + static_cast<std::int32_t>(layout.channels.size()) * kVarHeaderSize;
  o.data_offset = o.session_info_offset + static_cast<std::int32_t>(layout.session_text.size());
  return o;
}

std::string encode_prefix(const IbtLayout& layout) {
  const IbtOffsets o = natural_offsets(layout);
  // The buffer starts as all zero bytes, so every field and padding byte not written below reads
  // as zero.
  std::string out(static_cast<std::size_t>(o.data_offset), '\0');
  put_i32(out, header::kVersion, 2);
  put_i32(out, header::kStatus, 1);
  put_i32(out, header::kTickRate, ibt::kRecordsPerSecond);
  put_i32(out, header::kSessionInfoUpdate, 0);
  // Each optional layout field, when set, replaces the value written into the header. The channel
  // headers and session text are still placed at the natural offsets, so the header can point
  // somewhere other than where the bytes are.
  put_i32(
      out, header::kSessionInfoLength,
      layout.session_info_length.value_or(static_cast<std::int32_t>(layout.session_text.size())));
  put_i32(out, header::kSessionInfoOffset,
          layout.session_info_offset.value_or(o.session_info_offset));
  put_i32(out, header::kChannelCount,
          layout.channel_count.value_or(static_cast<std::int32_t>(layout.channels.size())));
  put_i32(out, header::kChannelHeaderOffset,
          layout.channel_header_offset.value_or(o.channel_header_offset));
  put_i32(out, header::kBufferCount, 1);
  put_i32(out, header::kRecordLength, layout.record_length);
  put_i32(out, header::kBufferTickCount, 0);
  put_i32(out, header::kDataOffset, layout.data_offset.value_or(o.data_offset));
  // A record count left unset is written as 0 here. bytes() fills it in from the stored records.
  put_i32(out, ibt::ibt_disk_header::kRecordCount, layout.record_count.value_or(0));

  for (std::size_t i = 0; i < layout.channels.size(); ++i) {
    const ChannelDef& c = layout.channels[i];
    const std::size_t at = static_cast<std::size_t>(o.channel_header_offset) + i * kVarHeaderSize;
    put_i32(out, at + channel_header::kType, static_cast<std::int32_t>(c.type));
    put_i32(out, at + channel_header::kValueOffset, c.offset);
    put_i32(out, at + channel_header::kCount, c.count);
    // Names and units longer than their fields are cut short. A shorter one is followed by a zero
    // byte from the buffer, but one that fills its field is not.
    std::memcpy(out.data() + at + channel_header::kName, c.name.data(),
                std::min(c.name.size(), channel_header::kNameSize));
    std::memcpy(out.data() + at + channel_header::kUnit, c.unit.data(),
                std::min(c.unit.size(), channel_header::kUnitSize));
  }
  std::memcpy(out.data() + o.session_info_offset, layout.session_text.data(),
              layout.session_text.size());
  return out;
}

// The element index advances by the type's width. For example, element 2 of a Float channel at
// offset 8 lands at byte 16. Integer types pass through int64, so 3.9 is stored as 3.
void RecordBuffer::set(const ChannelDef& channel, double value, int element) {
  const std::size_t at =
      static_cast<std::size_t>(channel.offset) +
      static_cast<std::size_t>(element) * static_cast<std::size_t>(type_width(channel.type));
  switch (channel.type) {
    case VarType::Char:
    case VarType::Bool:
      put(at, static_cast<std::uint8_t>(static_cast<std::int64_t>(value)));
      break;
    case VarType::Int:
    case VarType::Bitfield:
      put(at, static_cast<std::int32_t>(static_cast<std::int64_t>(value)));
      break;
    case VarType::Float:
      put(at, static_cast<float>(value));
      break;
    case VarType::Double:
      put(at, value);
      break;
  }
}

std::int32_t IbtFixture::add_channel(std::string name, VarType type,
                                     std::optional<std::int32_t> offset) {
  // With no offset given, the channel goes at the end of the ones before it. next_offset_ only
  // grows, so an explicit offset can overlap earlier channels.
  const std::int32_t at = offset.value_or(next_offset_);
  layout_.channels.push_back(ChannelDef{std::move(name), type, at, 1, ""});
  next_offset_ = std::max(next_offset_, at + type_width(type));
  // The record length grows to cover the new channel unless it has been fixed.
  if (!record_length_fixed_) layout_.record_length = std::max(layout_.record_length, next_offset_);
  return at;
}

// On duplicate names, the first channel added wins.
const ChannelDef* IbtFixture::find(std::string_view name) const {
  for (const ChannelDef& c : layout_.channels) {
    if (c.name == name) return &c;
  }
  return nullptr;
}

void IbtFixture::add_record(std::initializer_list<std::pair<std::string_view, double>> values) {
  // A negative record length gives an empty buffer. A channel not named in values keeps the
  // buffer's initial bytes.
  RecordBuffer rec(static_cast<std::size_t>(std::max(layout_.record_length, 0)));
  for (const auto& [name, value] : values) {
    const ChannelDef* c = find(name);
    if (c == nullptr) throw std::invalid_argument("fixture has no channel " + std::string(name));
    rec.set(*c, value);
  }
  records_.push_back(rec.bytes());
}

std::string IbtFixture::bytes() const {
  // Working on a copy lets the filled-in record count leave the fixture untouched. An explicit
  // count is kept even if it differs from the number of records.
  IbtLayout layout = layout_;
  if (!layout.record_count) layout.record_count = static_cast<std::int32_t>(records_.size());
  std::string out = encode_prefix(layout);
  for (const std::string& r : records_) out += r;
  return out;
}

void IbtFixture::write(const std::string& path, std::optional<std::size_t> truncate_at) const {
  std::string data = bytes();
  // Truncation applies only below the full size. It can cut the file inside the header or inside a
  // record.
  if (truncate_at && *truncate_at < data.size()) data.resize(*truncate_at);
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(data.data(), static_cast<std::streamsize>(data.size()));
}

}  // namespace ibtwrite
