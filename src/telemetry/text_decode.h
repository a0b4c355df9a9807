// SPDX-License-Identifier: MIT
#pragma once
// Text stored in a recording (channel names, the session-information block) is decoded here:
// a byte-order mark picks UTF-8, UTF-16LE or UTF-16BE, anything else is windows-1252.

#include <span>
#include <string>
#include <string_view>

namespace ibt {

/// Decodes bytes of the recording into UTF-8 text: byte-order mark (EF BB BF, FF FE, FE FF) or
/// windows-1252 without one; malformed sequences become U+FFFD as the WHATWG decoders do; NULs at
/// the end are removed, then Unicode White_Space at both ends. Pure; never fails.
std::string decode_ibt_text(std::span<const unsigned char> bytes);

/// UTF-16 in little-endian byte order as UTF-8, nothing trimmed: an unpaired surrogate (and an odd
/// last byte) becomes U+FFFD.
std::string utf8_from_utf16le(std::span<const unsigned char> bytes);

/// True for the Unicode White_Space code points.
bool is_unicode_white_space(char32_t c);

/// Removes Unicode White_Space at both ends of UTF-8 text (text is valid UTF-8).
std::string_view trim_white_space(std::string_view text);

}  // namespace ibt
