// SPDX-License-Identifier: MIT
#pragma once
// The harnesses of the pure text functions: text decoding, the session information and the float
// text.

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "bytes.h"
#include "ibt/session_info.h"
#include "telemetry/float_text.h"
#include "telemetry/text_decode.h"
#include "text_checks.h"

namespace ibtfuzz {

/// decode_ibt_text: valid UTF-8, no White_Space at either end, the same text twice, and plain
/// ASCII without a byte-order mark comes back as it was (less end NULs and white space).
inline std::string decode_text(Bytes data) {
  const std::string text = ibt::decode_ibt_text(data);
  std::vector<char32_t> cps;
  if (!for_each_code_point(text, [&](char32_t c) { cps.push_back(c); }))
    return "decoded text is not valid UTF-8";
  if (!cps.empty() &&
      (ibt::is_unicode_white_space(cps.front()) || ibt::is_unicode_white_space(cps.back()))) {
    return "decoded text has white space at an end";
  }
  if (ibt::decode_ibt_text(data) != text) return "decoding is not deterministic";
  const bool has_mark =
      (data.size() >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF) ||
      (data.size() >= 2 &&
       ((data[0] == 0xFF && data[1] == 0xFE) || (data[0] == 0xFE && data[1] == 0xFF)));
  bool ascii = true;
  for (std::uint8_t b : data) ascii = ascii && b < 0x80;
  if (!has_mark && ascii) {
    std::string_view expected = as_text(data);
    while (!expected.empty() && expected.back() == '\0') expected.remove_suffix(1);
    const auto ws = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    while (!expected.empty() && ws(expected.front())) expected.remove_prefix(1);
    while (!expected.empty() && ws(expected.back())) expected.remove_suffix(1);
    if (text != expected) return "ASCII text without a mark did not decode to itself";
  }
  return {};
}

/// parse_session_meta on the decoded bytes (and on the bytes themselves when they are UTF-8):
/// never fails, sector boundaries ascending in total order, names valid UTF-8 without line feeds.
inline std::string session_meta(Bytes data) {
  const std::string decoded = ibt::decode_ibt_text(data);
  for (const std::string_view text : {std::string_view(decoded), as_text(data)}) {
    if (!is_valid_utf8(text)) continue;
    const ibt::SessionMeta meta = ibt::parse_session_meta(text);
    for (const std::string* s :
         {&meta.track_name, &meta.track_config, &meta.car_name, &meta.session_type}) {
      if (!is_valid_utf8(*s)) return "a session value is not valid UTF-8";
      if (s->find('\n') != std::string::npos) return "a session value spans lines";
      if (text.find(*s) == std::string_view::npos) return "a session value that is not in the text";
    }
    const auto key = [](float f) {
      const auto bits = std::bit_cast<std::int32_t>(f);
      return bits ^ static_cast<std::int32_t>(static_cast<std::uint32_t>(bits >> 31) >> 1);
    };
    for (std::size_t i = 1; i < meta.sector_boundaries.size(); ++i) {
      if (key(meta.sector_boundaries[i - 1]) > key(meta.sector_boundaries[i])) {
        return "sector boundaries out of order";
      }
    }
  }
  return {};
}

/// The JSON form of a 64-bit float reads back to the same bits and is a JSON number; the short
/// form of a finite 32-bit float reads back to the same bits.
inline std::string float_text(Bytes data) {
  ByteReader in(data);
  const double d = in.value<double>();
  const float f = in.value<float>();

  const auto check_double = [](double v) -> std::string {
    if (!std::isfinite(v)) return {};
    char buf[ibt::kFloatTextMax + 8];
    const std::size_t n = ibt::format_json_double(v, buf);
    if (n == 0 || n > ibt::kFloatTextMax) return "JSON float text of bad length";
    const std::string_view text(buf, n);
    if (!is_json_document(text))
      return "JSON float text is not a JSON number: " + std::string(text);
    double back = 0.0;
    const auto r = std::from_chars(buf, buf + n, back);
    if (r.ec != std::errc() || r.ptr != buf + n)
      return "JSON float text does not read back: " + std::string(text);
    if (std::bit_cast<std::uint64_t>(back) != std::bit_cast<std::uint64_t>(v)) {
      return "JSON float text reads back to other bits: " + std::string(text);
    }
    return {};
  };
  if (std::string p = check_double(d); !p.empty()) return p;
  if (std::string p = check_double(static_cast<double>(f)); !p.empty()) return p;

  const std::string s = ibt::short_f32_text(f);
  if (s.empty() || s.size() > ibt::kFloatTextMax) return "short float text of bad length";
  if (std::isfinite(f)) {
    float back = 0.0f;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), back);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size())
      return "short float text does not read back: " + s;
    if (std::bit_cast<std::uint32_t>(back) != std::bit_cast<std::uint32_t>(f)) {
      return "short float text reads back to other bits: " + s;
    }
  } else if (s != (std::isnan(f) ? "NaN" : (f < 0 ? "-inf" : "inf"))) {
    return "short text of a special value: " + s;
  }
  return {};
}

}  // namespace ibtfuzz
