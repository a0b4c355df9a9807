// SPDX-License-Identifier: MIT
#include "telemetry/text_decode.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace ibt {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Encodes one code point as 1 to 4 UTF-8 bytes chosen by its range; for example U+00E9 becomes
// 0xC0|0x03 = C3 and 0x80|0x29 = A9. The decoders below never pass a surrogate or a value above
// U+10FFFF.
void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    const char buf[2] = {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
    out.append(buf, 2);
  } else if (c < 0x10000) {
    const char buf[3] = {static_cast<char>(0xE0 | (c >> 12)),
                         static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
                         static_cast<char>(0x80 | (c & 0x3F))};
    out.append(buf, 3);
  } else {
    const char buf[4] = {
        static_cast<char>(0xF0 | (c >> 18)), static_cast<char>(0x80 | ((c >> 12) & 0x3F)),
        static_cast<char>(0x80 | ((c >> 6) & 0x3F)), static_cast<char>(0x80 | (c & 0x3F))};
    out.append(buf, 4);
  }
}

// Appends the run of ASCII bytes starting at bytes[i] and returns the index after it.
std::size_t copy_ascii_run(std::string& out, std::span<const unsigned char> bytes, std::size_t i) {
  const std::size_t start = i;
  while (i < bytes.size() && bytes[i] < 0x80) ++i;
  out.append(reinterpret_cast<const char*>(bytes.data() + start), i - start);
  return i;
}

// windows-1252 bytes 0x80 to 0x9F; the five unassigned bytes map to the C1 control of the same
// value. Bytes 0xA0 to 0xFF are Latin-1.
constexpr std::array<char16_t, 32> kWindows1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Bytes below 0x80 and from 0xA0 up are the same code point (ASCII and Latin-1); only 0x80 to 0x9F
// go through the table, at index b - 0x80.
char32_t windows1252_char(unsigned char b) {
  if (b >= 0x80 && b < 0xA0) return kWindows1252High[b - 0x80];
  return b;
}

// Every windows-1252 code point is below U+10000, so three bytes is the most a single input byte
// can need.
std::size_t utf8_length(char32_t c) {
  return c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
}

// The first pass sums the exact UTF-8 length, so the appends that follow never reallocate; the
// second pass alternates between whole ASCII runs and single high bytes.
void decode_windows1252(std::span<const unsigned char> bytes, std::string& out) {
  std::size_t size = 0;
  for (const unsigned char b : bytes) size += utf8_length(windows1252_char(b));
  out.reserve(size);
  std::size_t i = 0;
  while (i < bytes.size()) {
    i = copy_ascii_run(out, bytes, i);
    if (i < bytes.size()) append_utf8(out, windows1252_char(bytes[i++]));
  }
}

void decode_utf8(std::span<const unsigned char> bytes, std::string& out) {
  // Only an estimate: each stray byte grows into three bytes of U+FFFD.
  out.reserve(bytes.size());
  char32_t code_point = 0;
  int needed = 0;
  int seen = 0;
  unsigned char lower = 0x80;
  unsigned char upper = 0xBF;
  std::size_t i = 0;
  while (i < bytes.size()) {
    if (needed == 0) {
      i = copy_ascii_run(out, bytes, i);
      if (i == bytes.size()) break;
      const unsigned char b = bytes[i++];
      // Lead bytes C0, C1 and F5 to FF, and continuation bytes with no lead, fall to the else
      // branch and give one U+FFFD each. For example C3 A9 leaves 0x03 here, and the continuation
      // step then gives (0x03 << 6) | 0x29 = U+00E9.
      if (b >= 0xC2 && b <= 0xDF) {
        needed = 1;
        code_point = b & 0x1F;
      } else if (b >= 0xE0 && b <= 0xEF) {
        if (b == 0xE0) lower = 0xA0;
        if (b == 0xED) upper = 0x9F;
        needed = 2;
        code_point = b & 0x0F;
      } else if (b >= 0xF0 && b <= 0xF4) {
        if (b == 0xF0) lower = 0x90;
        if (b == 0xF4) upper = 0x8F;
        needed = 3;
        code_point = b & 0x07;
      } else {
        append_utf8(out, kReplacement);
      }
      continue;
    }
    // i is not advanced on a mismatch, so the rejected byte is read again as a possible lead.
    const unsigned char b = bytes[i];
    if (b < lower || b > upper) {
      // The sequence so far is one maximal subpart: one U+FFFD, and this byte starts afresh.
      code_point = 0;
      needed = 0;
      seen = 0;
      lower = 0x80;
      upper = 0xBF;
      append_utf8(out, kReplacement);
      continue;
    }
    ++i;
    // The narrowed bounds only ever apply to the first continuation byte.
    lower = 0x80;
    upper = 0xBF;
    code_point = (code_point << 6) | (b & 0x3F);
    if (++seen == needed) {
      append_utf8(out, code_point);
      code_point = 0;
      needed = 0;
      seen = 0;
    }
  }
  // A sequence cut off at the end of the input gives one U+FFFD.
  if (needed != 0) append_utf8(out, kReplacement);
}

void decode_utf16(std::span<const unsigned char> bytes, bool big_endian, std::string& out) {
  out.reserve(bytes.size());
  char32_t lead_surrogate = 0;  // 0: none pending
  // An odd last byte falls outside these pairs and is dealt with after the loop.
  const std::size_t pairs = bytes.size() / 2;
  for (std::size_t k = 0; k < pairs; ++k) {
    const unsigned char b0 = bytes[2 * k];
    const unsigned char b1 = bytes[2 * k + 1];
    const char32_t unit = big_endian ? (char32_t{b0} << 8 | b1) : (char32_t{b1} << 8 | b0);
    if (lead_surrogate != 0) {
      const char32_t lead = lead_surrogate;
      lead_surrogate = 0;
      if (unit >= 0xDC00 && unit <= 0xDFFF) {
        // For example D83D followed by DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600.
        append_utf8(out, 0x10000 + ((lead - 0xD800) << 10) + (unit - 0xDC00));
        continue;
      }
      // An unpaired lead surrogate; the unit after it is decoded on its own.
      append_utf8(out, kReplacement);
    }
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      lead_surrogate = unit;
    } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
      append_utf8(out, kReplacement);
    } else {
      append_utf8(out, unit);
    }
  }
  // A pending lead surrogate and an odd last byte together give a single U+FFFD.
  if (lead_surrogate != 0 || bytes.size() % 2 != 0) append_utf8(out, kReplacement);
}

// Length in bytes of the White_Space character at the start of text, or 0.
std::size_t white_space_prefix(std::string_view t) {
  // The only UTF-8 forms a White_Space character can take are one byte, C2 85 / C2 A0, or three
  // bytes led by E1, E2 or E3 (U+1680, U+2000 to U+205F, U+3000).
  if (t.empty()) return 0;
  const auto b0 = static_cast<unsigned char>(t[0]);
  if (b0 < 0x80) return is_unicode_white_space(b0) ? 1 : 0;
  if (b0 == 0xC2 && t.size() >= 2) {
    const auto b1 = static_cast<unsigned char>(t[1]);
    return (b1 == 0x85 || b1 == 0xA0) ? 2 : 0;
  }
  if ((b0 == 0xE1 || b0 == 0xE2 || b0 == 0xE3) && t.size() >= 3) {
    const auto b1 = static_cast<unsigned char>(t[1]);
    const auto b2 = static_cast<unsigned char>(t[2]);
    // For example E3 80 80 gives (0x3 << 12) | 0 | 0 = U+3000.
    const char32_t c = (char32_t{b0} & 0x0F) << 12 | (char32_t{b1} & 0x3F) << 6 | (b2 & 0x3F);
    return ((b1 & 0xC0) == 0x80 && (b2 & 0xC0) == 0x80 && is_unicode_white_space(c)) ? 3 : 0;
  }
  return 0;
}

// Length in bytes of the White_Space character at the end of text, or 0.
std::size_t white_space_suffix(std::string_view t) {
  const std::size_t n = t.size();
  if (n == 0) return 0;
  const auto last = static_cast<unsigned char>(t[n - 1]);
  if (last < 0x80) return is_unicode_white_space(last) ? 1 : 0;
  // The last two or three bytes are tested as a whole character with the prefix check, and that
  // check rejects them unless they start with a valid lead byte.
  if (n >= 2 && white_space_prefix(t.substr(n - 2)) == 2) return 2;
  if (n >= 3 && white_space_prefix(t.substr(n - 3)) == 3) return 3;
  return 0;
}

}  // namespace

// Takes no byte-order mark and does no trimming, unlike decode_ibt_text.
std::string utf8_from_utf16le(std::span<const unsigned char> bytes) {
  std::string out;
  decode_utf16(bytes, /*big_endian=*/false, out);
  return out;
}

bool is_unicode_white_space(char32_t c) {
  switch (c) {
    case 0x09:
    case 0x0A:
    case 0x0B:
    case 0x0C:
    case 0x0D:
    case 0x20:
    case 0x85:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200A;
  }
}

// Each loop runs again until no whitespace character is left at its end, so runs of mixed
// whitespace are removed.
std::string_view trim_white_space(std::string_view text) {
  while (const std::size_t n = white_space_prefix(text)) text.remove_prefix(n);
  while (const std::size_t n = white_space_suffix(text)) text.remove_suffix(n);
  return text;
}

std::string decode_ibt_text(std::span<const unsigned char> bytes) {
  std::string out;
  // subspan drops the byte-order mark, so it never shows up in the output.
  if (bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
    decode_utf8(bytes.subspan(3), out);
  } else if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
    decode_utf16(bytes.subspan(2), false, out);
  } else if (bytes.size() >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF) {
    decode_utf16(bytes.subspan(2), true, out);
  } else {
    decode_windows1252(bytes, out);
  }

  // U+0000 is the single byte 0 in UTF-8, so trailing NULs are trailing zero bytes.
  std::size_t end = out.size();
  while (end > 0 && out[end - 1] == '\0') --end;
  const std::string_view trimmed = trim_white_space(std::string_view(out).substr(0, end));
  // trimmed points into the buffer of out, so its offset is taken before out is changed; the
  // resize then cuts the tail and the erase cuts the head.
  const auto start = static_cast<std::size_t>(trimmed.data() - out.data());
  out.resize(start + trimmed.size());
  out.erase(0, start);
  return out;
}

}  // namespace ibt
