// SPDX-License-Identifier: MIT
#include "ibt/session_info.h"

#include <fast_float/fast_float.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <optional>
#include <system_error>

#include "telemetry/text_decode.h"

namespace ibt {
namespace {

// Calls fn with each trimmed line of text. Lines end at LF; a CR right before the LF belongs to
// the line break; a last line without LF counts when it is not empty.
template <class Fn>
void for_each_line(std::string_view text, Fn&& fn) {
  while (!text.empty()) {
    const std::size_t lf = text.find('\n');
    std::string_view line = text.substr(0, lf);
    if (lf == std::string_view::npos) {
      text = {};
    } else {
      text.remove_prefix(lf + 1);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    }
    fn(trim_white_space(line));
  }
}

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

char to_lower_ascii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equals_ignore_case(std::string_view a, std::string_view lower_b) {
  if (a.size() != lower_b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (to_lower_ascii(a[i]) != lower_b[i]) return false;
  }
  return true;
}

std::size_t skip_digits(std::string_view s, std::size_t i) {
  while (i < s.size() && is_digit(s[i])) ++i;
  return i;
}

// Parses the float grammar: optional sign, digits with an optional point (digits on at least one
// side), optional exponent; or inf / infinity / nan in any case with an optional sign. The whole
// text must match. The result is the nearest float, ties to even.
std::optional<float> parse_f32(std::string_view s) {
  bool negative = false;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  if (equals_ignore_case(s, "inf") || equals_ignore_case(s, "infinity")) {
    return negative ? -std::numeric_limits<float>::infinity()
                    : std::numeric_limits<float>::infinity();
  }
  if (equals_ignore_case(s, "nan")) {
    return std::copysign(std::numeric_limits<float>::quiet_NaN(), negative ? -1.0f : 1.0f);
  }

  const std::size_t int_end = skip_digits(s, 0);
  std::size_t frac_begin = int_end;
  std::size_t frac_end = int_end;
  if (int_end < s.size() && s[int_end] == '.') {
    frac_begin = int_end + 1;
    frac_end = skip_digits(s, frac_begin);
  }
  if (int_end == 0 && frac_end == frac_begin) return std::nullopt;  // no digit at all
  std::size_t i = frac_end;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    const std::size_t exp_begin = i;
    i = skip_digits(s, i);
    if (i == exp_begin) return std::nullopt;
  }
  if (i != s.size()) return std::nullopt;

  // fast_float gives the nearest float of any such text, infinity and zero included (the
  // standard from_chars reports those as out of range and is missing from some libraries).
  float value = 0.0f;
  const auto [ptr, ec] = fast_float::from_chars(s.data(), s.data() + s.size(), value);
  if (ec != std::errc{} || ptr != s.data() + s.size()) return std::nullopt;
  return negative ? -value : value;
}

// Total order key of a float (IEEE totalOrder): negative NaN < -inf < ... < -0 < +0 < ... < +inf
// < positive NaN.
std::int32_t total_order_key(float f) {
  const auto bits = std::bit_cast<std::int32_t>(f);
  return bits ^ ((bits >> 31) & 0x7FFFFFFF);
}

bool starts_with(std::string_view line, std::string_view key) {
  return line.starts_with(key);
}

}  // namespace

std::string_view session_value(std::string_view line) {
  const std::size_t first = line.find(':');
  if (first == std::string_view::npos) return {};
  std::string_view value = line.substr(first + 1);
  value = value.substr(0, value.find(':'));
  return trim_white_space(value);
}

float parse_unit_f32(std::string_view value, std::string_view unit) {
  std::string rest;
  if (unit.empty()) {
    rest = value;
  } else {
    // One left-to-right pass removing non-overlapping occurrences.
    rest.reserve(value.size());
    std::size_t pos = 0;
    for (std::size_t hit = value.find(unit); hit != std::string_view::npos;
         hit = value.find(unit, pos)) {
      rest.append(value.substr(pos, hit - pos));
      pos = hit + unit.size();
    }
    rest.append(value.substr(pos));
  }
  return parse_f32(rest).value_or(0.0f);
}

std::int32_t parse_i32_or_zero(std::string_view value) {
  bool negative = false;
  if (!value.empty() && (value[0] == '+' || value[0] == '-')) {
    negative = value[0] == '-';
    value.remove_prefix(1);
  }
  if (value.empty()) return 0;
  const std::int64_t limit = negative ? std::int64_t{2147483648} : std::int64_t{2147483647};
  std::int64_t magnitude = 0;
  for (const char c : value) {
    if (!is_digit(c)) return 0;
    magnitude = magnitude * 10 + (c - '0');
    if (magnitude > limit) return 0;
  }
  return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

std::vector<float> scan_sector_boundaries(std::string_view text) {
  std::vector<float> starts;
  bool in_section = false;
  std::optional<float> pending;
  for_each_line(text, [&](std::string_view line) {
    if (line == "Sectors:") {
      in_section = true;
      return;
    }
    const bool was_in_section = in_section;
    in_section = false;
    if (!was_in_section) return;
    if (starts_with(line, "- SectorNum:")) {
      if (pending) starts.push_back(*pending);
      pending.reset();
      in_section = true;
    } else if (starts_with(line, "SectorStartPct:")) {
      pending = parse_f32(session_value(line));
      in_section = true;
    } else if (line.empty() || starts_with(line, "SectorNum:") || starts_with(line, "-")) {
      in_section = true;
    } else {
      if (pending) starts.push_back(*pending);
      pending.reset();
    }
  });
  if (pending) starts.push_back(*pending);
  // Stable, under the total order so that a NaN start cannot break the sort.
  std::stable_sort(starts.begin(), starts.end(),
                   [](float a, float b) { return total_order_key(a) < total_order_key(b); });
  return starts;
}

SessionMeta parse_session_meta(std::string_view text) {
  SessionMeta meta;
  for_each_line(text, [&](std::string_view line) {
    if (starts_with(line, "TrackDisplayName:")) {
      meta.track_name = session_value(line);
    } else if (starts_with(line, "TrackConfigName:")) {
      meta.track_config = session_value(line);
    } else if (starts_with(line, "TrackID:")) {
      meta.track_id = parse_i32_or_zero(session_value(line));
    } else if (starts_with(line, "TrackLength:")) {
      meta.track_length_km = parse_unit_f32(session_value(line), " km");
    } else if (starts_with(line, "CarScreenName:")) {
      meta.car_name = session_value(line);
    } else if (starts_with(line, "CarID:")) {
      meta.car_id = parse_i32_or_zero(session_value(line));
    } else if (starts_with(line, "SessionType:")) {
      meta.session_type = session_value(line);
    } else if (starts_with(line, "TrackAirTemp:")) {
      meta.air_temp_c = parse_unit_f32(session_value(line), " C");
    } else if (starts_with(line, "TrackSurfaceTemp:")) {
      meta.track_temp_c = parse_unit_f32(session_value(line), " C");
    }
  });
  meta.sector_boundaries = scan_sector_boundaries(text);
  return meta;
}

}  // namespace ibt
