// SPDX-License-Identifier: MIT
#pragma once
// The byte layout of an IBT recording's headers, in one place for the reader, writers of
// recordings and tests that patch header fields, and the record rate every time is reckoned in.
// All header fields are little-endian 32-bit integers.
//
//   std::int32_t record_length;  // of a header read into bytes
//   std::memcpy(&record_length, bytes + ibt::ibt_header::kRecordLength, 4);
//   double seconds = records / double(ibt::kRecordsPerSecond);

#include <cstddef>
#include <cstdint>

namespace ibt {

/// The main header at the start of the file.
namespace ibt_header {
inline constexpr std::size_t kSize = 112;
inline constexpr std::size_t kVersion = 0;
inline constexpr std::size_t kStatus = 4;
inline constexpr std::size_t kTickRate = 8;
inline constexpr std::size_t kSessionInfoUpdate = 12;
inline constexpr std::size_t kSessionInfoLength = 16;
inline constexpr std::size_t kSessionInfoOffset = 20;
inline constexpr std::size_t kChannelCount = 24;
inline constexpr std::size_t kChannelHeaderOffset = 28;
inline constexpr std::size_t kBufferCount = 32;
inline constexpr std::size_t kRecordLength = 36;
inline constexpr std::size_t kBufferTickCount = 48;
inline constexpr std::size_t kDataOffset = 52;
}  // namespace ibt_header

/// The disk header that follows the main header.
namespace ibt_disk_header {
inline constexpr std::size_t kSize = 32;
/// Position of the record count in the file (not in the disk header).
inline constexpr std::size_t kRecordCount = ibt_header::kSize + 28;
}  // namespace ibt_disk_header

/// One entry of the channel table.
namespace ibt_channel_header {
inline constexpr std::size_t kSize = 144;
inline constexpr std::size_t kType = 0;
inline constexpr std::size_t kValueOffset = 4;
inline constexpr std::size_t kCount = 8;
inline constexpr std::size_t kName = 16;
inline constexpr std::size_t kNameSize = 32;
inline constexpr std::size_t kDescription = 48;
inline constexpr std::size_t kUnit = 112;
inline constexpr std::size_t kUnitSize = 32;
}  // namespace ibt_channel_header

/// Records are taken as 60 per second, whatever the recording's tick rate says.
inline constexpr int kRecordsPerSecond = 60;
inline constexpr double kRecordInterval = 1.0 / 60.0;

}  // namespace ibt
