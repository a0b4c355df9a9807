// SPDX-License-Identifier: MIT
#include "telemetry/text_decode.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

using namespace std::string_view_literals;

namespace ibt {
namespace {

// U+FFFD in UTF-8; a macro so that it concatenates with neighbouring literals.
#define FFFD "\xEF\xBF\xBD"

// decode_ibt_text takes unsigned bytes, so this wrapper lets the tests write inputs as string
// literals. Passing data and size keeps embedded NULs that a C string would cut off.
std::string decode(std::string_view raw) {
  return decode_ibt_text({reinterpret_cast<const unsigned char*>(raw.data()), raw.size()});
}

// in and want are string_views. Rows that hold NUL bytes build them with the sv suffix so that
// their length comes from the whole literal rather than stopping at the first NUL.
struct Case {
  const char* desc;
  std::string_view in;
  std::string_view want;
};

// A byte order mark counts only when it is complete and at the very start. It is removed and
// selects UTF-8, UTF-16LE or UTF-16BE; anything else, including a partial mark, is read as
// windows-1252. The output is UTF-8 in every row. Only the first UTF-8 mark is consumed, and a
// second one stays as U+FEFF text.
TEST(DecodeIbtText, ByteOrderMarkSelectsTheDecoder) {
  const Case kCases[] = {
      {"UTF-8 mark", "\xEF\xBB\xBFh\xC3\xA9"sv, "h\xC3\xA9"sv},
      {"UTF-16LE mark", "\xFF\xFEh\0\xE9\0"sv, "h\xC3\xA9"sv},
      {"UTF-16BE mark", "\xFE\xFF\0h\0\xE9"sv, "h\xC3\xA9"sv},
      {"no mark: windows-1252", "h\xE9"sv, "h\xC3\xA9"sv},
      {"UTF-8 mark alone", "\xEF\xBB\xBF"sv, ""sv},
      {"UTF-16LE mark alone", "\xFF\xFE"sv, ""sv},
      {"UTF-16BE mark alone", "\xFE\xFF"sv, ""sv},
      {"two bytes of the UTF-8 mark are windows-1252", "\xEF\xBB"sv, "\xC3\xAF\xC2\xBB"sv},
      {"one byte of a UTF-16 mark is windows-1252", "\xFF"sv, "\xC3\xBF"sv},
      {"mark not at the start is windows-1252", "a\xFF\xFE"sv, "a\xC3\xBF\xC3\xBE"sv},
      {"a second UTF-8 mark is text (U+FEFF)", "\xEF\xBB\xBF\xEF\xBB\xBF\x61"sv,
       "\xEF\xBB\xBF\x61"sv},
      {"empty input", ""sv, ""sv},
  };
  for (const Case& c : kCases) EXPECT_EQ(decode(c.in), c.want) << c.desc;
}

TEST(DecodeIbtText, Windows1252HighBytes) {
  // 0x80 to 0x9F are the typographic characters of the windows-1252 index, and the five
  // unassigned bytes stay C1 controls; written out here as the characters themselves.
  const std::string in =
      "[\x80\x81\x82\x83\x84\x85\x86\x87\x88\x89\x8A\x8B\x8C\x8D\x8E\x8F"
      "\x90\x91\x92\x93\x94\x95\x96\x97\x98\x99\x9A\x9B\x9C\x9D\x9E\x9F]";
  const std::string want =
      "[€\u0081‚ƒ„…†‡ˆ‰Š‹Œ\u008DŽ\u008F"
      "\u0090‘’“”•–—˜™š›œ\u009DžŸ]";
  // The brackets keep the high bytes away from the ends of the string, where trimming would apply.
  EXPECT_EQ(decode(in), want);
}

// The NBSP decoded from 0xA0 is white space and is trimmed only at the ends. 0x85 decodes to an
// ellipsis, which is not white space, so it survives at both ends.
TEST(DecodeIbtText, Windows1252LatinRange) {
  const Case kCases[] = {
      {"0xA0 is NBSP, trimmed at the ends", "\xA0x\xA0y\xA0"sv, "x\xC2\xA0y"sv},
      {"0x85 is an ellipsis, not NEL, so it is not trimmed", "\x85x\x85"sv, "…x…"sv},
      {"0xC0..0xFF", "\xC0\xD7\xDF\xF7\xFF"sv, "À×ß÷ÿ"sv},
      {"ASCII unchanged", "Speed LapDistPct"sv, "Speed LapDistPct"sv},
  };
  for (const Case& c : kCases) EXPECT_EQ(decode(c.in), c.want) << c.desc;
}

// After a UTF-8 mark, each maximal ill-formed subpart becomes one U+FFFD. A valid lead byte
// followed by valid continuations that then stops counts once, while each byte that can never
// start or continue a valid sequence (overlong leads, surrogate ranges, values above U+10FFFF)
// gets its own replacement.
TEST(DecodeIbtText, MalformedUtf8GivesOneReplacementPerMaximalSubpart) {
  // Expected values agree with a conforming TextDecoder("utf-8").
  const Case kCases[] = {
      {"lone continuation byte", "\x80", FFFD},
      {"truncated two-byte sequence at the end", "\xC3", FFFD},
      {"truncated two-byte sequence before ASCII", "\xC3\x41", FFFD "A"},
      {"truncated three-byte sequence is one subpart", "\xE2\x82\x41", FFFD "A"},
      {"truncated four-byte sequence at the end", "\xF0\x9F\x98", FFFD},
      {"truncated four-byte sequence before ASCII", "\xF0\x9F\x41", FFFD "A"},
      {"overlong two-byte lead", "\xC0\xAF", FFFD FFFD},
      {"overlong three-byte form", "\xE0\x80\x80", FFFD FFFD FFFD},
      {"overlong four-byte form", "\xF0\x80\x80\x80", FFFD FFFD FFFD FFFD},
      {"encoded surrogate", "\xED\xA0\x80", FFFD FFFD FFFD},
      {"above U+10FFFF", "\xF4\x90\x80\x80", FFFD FFFD FFFD FFFD},
      {"invalid lead bytes", "\xFF\xF5\x80\xFE\x41", FFFD FFFD FFFD FFFD "A"},
      {"E0 needs A0..BF next", "\xE0\xA0\x41", FFFD "A"},
      {"boundary U+0800", "\xE0\xA0\x80", "\xE0\xA0\x80"},
      {"boundary U+D7FF", "\xED\x9F\xBF", "\xED\x9F\xBF"},
      {"boundary U+FFFF", "\xEF\xBF\xBF", "\xEF\xBF\xBF"},
      {"four-byte U+1F600", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
      {"boundary U+10FFFF", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},
  };
  for (const Case& c : kCases) {
    // Every row is prefixed with the UTF-8 mark, so the windows-1252 decoder, which maps every
    // byte to a character, is never used here.
    EXPECT_EQ(decode("\xEF\xBB\xBF" + std::string(c.in)), c.want) << c.desc;
  }
}

// Each unpaired surrogate becomes one U+FFFD. A lead surrogate followed by another lead is
// replaced, and the second lead can still pair with the trail after it. An odd final byte gives
// one U+FFFD, merged with a lead surrogate still waiting at the end.
TEST(DecodeIbtText, MalformedUtf16) {
  // Expected values agree with a conforming TextDecoder("utf-16le" / "utf-16be").
  const Case kCases[] = {
      {"LE pair", "\xFF\xFE\x3D\xD8\x00\xDE"sv, "\xF0\x9F\x98\x80"sv},
      {"LE lead surrogate before ASCII", "\xFF\xFE\x00\xD8\x41\0"sv, FFFD "A"sv},
      {"LE lone trail surrogate", "\xFF\xFE\x00\xDC"sv, FFFD ""sv},
      {"LE trail then lead", "\xFF\xFE\x00\xDC\x00\xD8"sv, FFFD FFFD ""sv},
      {"LE lead, lead, trail: the second lead pairs", "\xFF\xFE\x3D\xD8\x3D\xD8\x00\xDE"sv,
       FFFD "\xF0\x9F\x98\x80"sv},
      {"LE lead surrogate at the end", "\xFF\xFE\x3D\xD8"sv, FFFD ""sv},
      {"LE odd trailing byte", "\xFF\xFE\x41\0B"sv, "A" FFFD ""sv},
      {"LE lead surrogate and odd byte give one replacement", "\xFF\xFE\x3D\xD8\x42"sv, FFFD ""sv},
      {"BE pair", "\xFE\xFF\xD8\x3D\xDE\x00"sv, "\xF0\x9F\x98\x80"sv},
      {"BE ASCII", "\xFE\xFF\0A\0B"sv, "AB"sv},
      {"BE trail, then a pair", "\xFE\xFF\xDC\x00\xD8\x3D\xDE\x00"sv, FFFD "\xF0\x9F\x98\x80"sv},
      {"BE odd trailing byte", "\xFE\xFF\0A\0"sv, "A" FFFD ""sv},
  };
  for (const Case& c : kCases) EXPECT_EQ(decode(c.in), c.want) << c.desc;
}

// Trailing NULs are removed first, then Unicode white space is trimmed from both ends. NUL is not
// white space, so NULs at the start, or before a final space, stay in the result.
TEST(DecodeIbtText, TrailingNulsThenWhiteSpace) {
  const Case kCases[] = {
      {"NUL padding of a name field",
       "Speed\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0"sv, "Speed"sv},
      {"inner NULs stay", "a\0b\0\0"sv, "a\0b"sv},
      {"leading NULs stay (not white space)", "\0\0ab"sv, "\0\0ab"sv},
      {"NULs after spaces: both go", "  ab  \0\0"sv, "ab"sv},
      {"NUL before a space survives: NULs go first, then the trim", "ab\0 "sv, "ab\0"sv},
      {"only NULs", "\0\0\0"sv, ""sv},
      {"UTF-16LE NUL units", "\xFF\xFE\x41\0\0\0\0\0"sv, "A"sv},
      {"UTF-8 NULs then NBSP",
       "\xEF\xBB\xBF"
       "x\xC2\xA0\0"sv,
       "x"sv},
  };
  for (const Case& c : kCases) EXPECT_EQ(decode(c.in), c.want) << c.desc;
}

// Trimming uses the Unicode White_Space set, including NEL, NBSP, the U+2000 range and U+3000.
// Zero-width space, U+180E and U+FEFF are not in that set and are kept.
TEST(DecodeIbtText, TrimsUnicodeWhiteSpaceOnly) {
  const Case kCases[] = {
      {"every White_Space character at both ends",
       "\xEF\xBB\xBF\t\n\v\f\r \u0085\u00A0\u1680\u2000\u2005\u200A\u2028\u2029\u202F\u205F"
       "\u3000x y\u3000\u205F\u202F\u2029\u2028\u200A\u2000\u1680\u00A0\u0085 \r\f\v\n\t"sv,
       "x y"sv},
      {"zero-width space, BOM and U+180E are not White_Space", "\xEF\xBB\xBF\u200Bx\u180E\uFEFF"sv,
       "\u200Bx\u180E\uFEFF"sv},
      {"inner white space stays", "  a \t b  "sv, "a \t b"sv},
      {"only white space", " \t\r\n "sv, ""sv},
  };
  for (const Case& c : kCases) EXPECT_EQ(decode(c.in), c.want) << c.desc;
}

// trim_white_space works on UTF-8 text and compares whole characters. A character that shares its
// leading bytes with a white-space character is kept, such as U+00A1 next to U+00A0 or U+2030 next
// to U+2029.
TEST(TrimWhiteSpace, StripsMultiByteWhiteSpaceFromUtf8) {
  EXPECT_EQ(trim_white_space("\u3000\u00A0 a\u2029b \u0085\u202F"), "a\u2029b");
  EXPECT_EQ(trim_white_space("\u2000\u200A"), "");
  // Characters sharing leading bytes with White_Space ones are kept.
  EXPECT_EQ(trim_white_space("\u00A1x\u200B"), "\u00A1x\u200B");
  EXPECT_EQ(trim_white_space("\u2030x\u3001"), "\u2030x\u3001");
}

// Each range of the White_Space set is probed on both sides of its edges: true just inside, false
// one code point outside.
TEST(IsUnicodeWhiteSpace, BoundariesOfEachRange) {
  struct WsCase {
    char32_t c;
    bool want;
  };
  const WsCase kCases[] = {
      {0x08, false},  {0x09, true},    {0x0D, true},    {0x0E, false},   {0x1F, false},
      {0x20, true},   {0x21, false},   {0x84, false},   {0x85, true},    {0x86, false},
      {0xA0, true},   {0xA1, false},   {0x1680, true},  {0x180E, false}, {0x1FFF, false},
      {0x2000, true}, {0x200A, true},  {0x200B, false}, {0x2027, false}, {0x2028, true},
      {0x2029, true}, {0x202A, false}, {0x202F, true},  {0x205F, true},  {0x2060, false},
      {0x3000, true}, {0xFEFF, false}, {0x0, false},
  };
  for (const WsCase& c : kCases) {
    // The char32_t is widened to uint32_t so that the stream prints it as a hexadecimal number.
    EXPECT_EQ(is_unicode_white_space(c.c), c.want) << "U+" << std::hex << std::uint32_t{c.c};
  }
}

}  // namespace
}  // namespace ibt
