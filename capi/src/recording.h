// SPDX-License-Identifier: MIT
#pragma once
// One open recording behind a C handle: the opened file, its channel metadata as text, the
// session information and the laps (each read on first use), and channel reads into callers'
// buffers.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "byte_source.h"
#include "ibt/ibt_file.h"
#include "ibt/lap_spans.h"
#include "ibt/result.h"
#include "ibt/session_info.h"

namespace ibt_capi {

/// The metadata of one channel, decoded once.
struct ChannelMeta {
  std::string name;
  std::string unit;
  std::string description;
  std::int32_t type = 0;
  std::int32_t count = 0;
  std::int64_t offset = 0;
  std::size_t value_size = 0;  // 0 for an unknown type code
  bool readable = false;       // every value lies inside a record
};

/// A lap as the session analysis finds it, and whether the lap extraction takes it.
struct LapInfo {
  ibt::LapSpan span;
  bool valid = false;
  bool extractable = false;
};

/// Where the values of one channel go.
struct ChannelDestination {
  std::size_t channel = 0;
  bool as_double = false;
  void* dst = nullptr;
  std::size_t dst_size = 0;
};

class Recording {
 public:
  /// Opens a recording by path, or from bytes the recording keeps.
  static ibt::Result<std::unique_ptr<Recording>> open_path(const std::string& path);
  static ibt::Result<std::unique_ptr<Recording>> open_bytes(std::vector<unsigned char> bytes);

  /// Calls on one recording are taken one at a time.
  std::mutex mutex;

  [[nodiscard]] const ibt::IbtFile& file() const { return *file_; }
  [[nodiscard]] const std::vector<ChannelMeta>& channels() const { return channels_; }
  [[nodiscard]] const ByteSource& source() const { return source_; }
  /// The header's record count, 0 when negative.
  [[nodiscard]] std::uint64_t record_count() const;

  ibt::Result<const std::string*> session_text();
  ibt::Result<const ibt::SessionMeta*> session_meta();
  ibt::Result<const std::vector<LapInfo>*> laps();

  /// Reads records first .. first + count - 1 once and copies each destination's values.
  /// Destinations are checked first (index, size); a bad one is InvalidInput.
  ibt::Result<void> read_channels(std::span<const ChannelDestination> reads, std::uint64_t first,
                                  std::uint64_t count);

 private:
  explicit Recording(ByteSource source) : source_(std::move(source)) {}
  ibt::Result<void> open();

  ByteSource source_;
  std::optional<ibt::IbtFile> file_;
  std::vector<ChannelMeta> channels_;
  std::optional<std::string> session_text_;
  std::optional<ibt::SessionMeta> meta_;
  std::optional<std::vector<LapInfo>> laps_;
};

}  // namespace ibt_capi
