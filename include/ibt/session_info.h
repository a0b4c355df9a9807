// SPDX-License-Identifier: MIT
#pragma once
// The values of the session-information text that describe a session: a line-by-line scan with
// prefix tests on trimmed lines (the text is not parsed as a structured document).
//
//   auto file = ibt::open_ibt_file(path, ibt::OpenOptions{.read_session_text = true});
//   if (!file) return ibt::Failure(std::move(file).error());
//   ibt::SessionMeta meta = ibt::parse_session_meta(file->session_text);
//   use(meta.track_name, meta.track_length_km, meta.sector_boundaries);

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ibt {

struct SessionMeta {
  std::string track_name;
  std::string track_config;  // empty means no configuration
  std::int32_t track_id = 0;
  float track_length_km = 0.0f;
  std::string car_name;
  std::int32_t car_id = 0;
  std::string session_type;
  float air_temp_c = 0.0f;
  float track_temp_c = 0.0f;
  std::vector<float> sector_boundaries;  // ascending (IEEE totalOrder)
};

/// Both passes over the decoded session text. Never fails: missing or unreadable values keep
/// their defaults.
SessionMeta parse_session_meta(std::string_view text);

/// The value part of a trimmed "key: value" line: between the first and second colon (or to the
/// end), trimmed.
std::string_view session_value(std::string_view line);

/// Removes every occurrence of unit from value and parses the rest as a 32-bit float (nearest,
/// ties to even); inf, infinity and nan in any letter case are accepted. Anything else gives 0.0.
float parse_unit_f32(std::string_view value, std::string_view unit);

/// An optional sign and decimal digits within the signed 32-bit range; anything else gives 0.
std::int32_t parse_i32_or_zero(std::string_view value);

/// The second pass: every "SectorStartPct:" value of the "Sectors:" sections, sorted ascending.
std::vector<float> scan_sector_boundaries(std::string_view text);

}  // namespace ibt
