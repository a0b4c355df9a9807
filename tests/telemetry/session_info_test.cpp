// SPDX-License-Identifier: MIT
#include "ibt/session_info.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace ibt {
namespace {

// Positive float infinity. It is an expected value for the infinity spellings that parse_unit_f32
// accepts, and an end point of the total order checked for sector starts.
constexpr float kInf = std::numeric_limits<float>::infinity();
// Quiet NaN used only as an expected value. same_float treats NaNs of one sign as equal, so its
// payload never decides a result; -kNaN supplies the negative-sign NaN that some rows expect.
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// Exact identity: bit patterns, except that any NaN matches a NaN of the same sign.
::testing::AssertionResult same_float(float got, float want) {
  // Two NaNs match when their sign bits agree, whatever their payloads. Every other pair must
  // match bit for bit, so 0.0f and -0.0f count as different here although == calls them equal, and
  // a NaN never matches a number.
  const bool same = (std::isnan(got) && std::isnan(want))
                        ? std::signbit(got) == std::signbit(want)
                        : std::bit_cast<std::uint32_t>(got) == std::bit_cast<std::uint32_t>(want);
  if (same) return ::testing::AssertionSuccess();
  // The failure message shows both values with their raw bits in hex, so a difference in sign or
  // in the last bit is visible in the test log.
  return ::testing::AssertionFailure()
         << "got " << got << " (0x" << std::hex << std::bit_cast<std::uint32_t>(got) << "), want "
         << want << " (0x" << std::bit_cast<std::uint32_t>(want) << ")";
}

::testing::AssertionResult same_floats(const std::vector<float>& got,
                                       const std::vector<float>& want) {
  // A length mismatch fails at once, before any element is compared, so per-index messages only
  // appear for lists of equal length.
  if (got.size() != want.size()) {
    return ::testing::AssertionFailure() << "size " << got.size() << ", want " << want.size();
  }
  for (std::size_t i = 0; i < got.size(); ++i) {
    // The first differing element ends the check, and its index is added to same_float's message.
    if (auto r = same_float(got[i], want[i]); !r) return r << " at index " << i;
  }
  return ::testing::AssertionSuccess();
}

// session_value gives the text after the first colon, cut at any later colon and trimmed of
// Unicode white space at both ends. Quotes and inner runs of spaces are kept, and the key before
// the colon is never checked. For example, "Circuit: Grand Prix" after the key gives "Circuit".
TEST(SessionValue, TakesTheTrimmedPieceAfterTheFirstColon) {
  struct Case {
    const char* desc;
    const char* line;
    const char* want;
  };
  const Case kCases[] = {
      {"plain", "TrackDisplayName: Road Course", "Road Course"},
      {"cut at a second colon", "TrackDisplayName: Circuit: Grand Prix", "Circuit"},
      {"nothing after the key", "CarScreenName:", ""},
      {"only spaces after the key", "CarScreenName:   ", ""},
      {"no space after the colon", "SessionType:Race", "Race"},
      {"quotes stay", "TrackConfigName: \"Full\"", "\"Full\""},
      {"Unicode white space trimmed", "TrackDisplayName:\u00A0Oval\u3000: x", "Oval"},
      {"inner spaces stay", "CarScreenName:  GT  Car  ", "GT  Car"},
      {"empty between two colons", "Key::value", ""},
  };
  // The description follows EXPECT_EQ so a failing row names itself, and the remaining rows still
  // run after a failure.
  for (const Case& c : kCases) EXPECT_EQ(session_value(c.line), c.want) << c.desc;
}

// parse_unit_f32 first removes every occurrence of the unit string. What remains must be an
// optional sign, then digits with at most one point and at least one digit, then an optional e or
// E exponent with its own digits; inf, infinity and nan in any case are also accepted. Anything
// else, including spaces, an empty string, hexadecimal, suffix letters and nan payloads, gives
// 0.0f.
TEST(ParseUnitF32, GrammarAndUnitRemoval) {
  struct Case {
    const char* desc;
    const char* value;
    const char* unit;
    float want;
  };
  // Two rows traced: "2 C5.5" minus " C" leaves "25.5", so the unit is removed wherever it sits.
  // "1  km" minus " km" leaves "1 ", and that trailing space fails the grammar, giving 0.0f.
  const Case kCases[] = {
      {"value with unit", "5.79 km", " km", 5.79f},
      {"unit without its space is not removed", "5.79km", " km", 0.0f},
      {"temperature", "25.5 C", " C", 25.5f},
      {"decimal comma", "25,5 C", " C", 0.0f},
      {"unit removed anywhere", "2 C5.5", " C", 25.5f},
      {"unit removed every time", "1 km km", " km", 1.0f},
      {"empty unit", "-3.25", "", -3.25f},
      {"leading plus", "+1.5", "", 1.5f},
      {"negative zero", "-0", "", -0.0f},
      {"point without fraction digits", "1.", "", 1.0f},
      {"point without integer digits", ".5", "", 0.5f},
      {"exponent", "1e3", "", 1000.0f},
      {"signed upper-case exponent", "25E-1", "", 2.5f},
      {"exponent with plus", "1.5e+2", "", 150.0f},
      {"leading zeros", "007.50", "", 7.5f},
      {"point alone", ".", "", 0.0f},
      {"sign alone", "-", "", 0.0f},
      {"empty", "", "", 0.0f},
      {"exponent without digits", "1e", "", 0.0f},
      {"exponent sign without digits", "1e+", "", 0.0f},
      {"exponent without mantissa", "e3", "", 0.0f},
      {"two points", "1.5.2", "", 0.0f},
      {"two signs", "+-1", "", 0.0f},
      {"leading space", " 1", "", 0.0f},
      {"trailing space left by the unit", "1  km", " km", 0.0f},
      {"hexadecimal", "0x10", "", 0.0f},
      {"suffix letter", "1f", "", 0.0f},
      {"digit separator", "1_000", "", 0.0f},
      {"inf", "inf", "", kInf},
      {"mixed-case infinity with sign", "-inFinITy", "", -kInf},
      {"INF with plus", "+INF", "", kInf},
      {"infinity with unit", "Infinity C", " C", kInf},
      {"truncated infinity", "infin", "", 0.0f},
      {"infinity with extra letters", "infinityy", "", 0.0f},
      {"nan", "NaN", "", kNaN},
      {"negative nan", "-nan", "", -kNaN},
      {"nan with payload", "nan(1)", "", 0.0f},
      {"nan with suffix", "nanq", "", 0.0f},
  };
  // same_float is used instead of EXPECT_EQ so that -0.0f differs from 0.0f and the NaN rows can
  // pass at all, since NaN == NaN is false.
  for (const Case& c : kCases) {
    EXPECT_TRUE(same_float(parse_unit_f32(c.value, c.unit), c.want)) << c.desc;
  }
}

// Expected results are exact bit patterns. They check that decimal text is rounded to float in one
// step, ties to even, with overflow going to infinity and underflow going to zero or to the
// smallest subnormal.
TEST(ParseUnitF32, RoundsOnceToTheNearestFloat) {
  struct Case {
    const char* desc;
    const char* value;
    std::uint32_t want_bits;
  };
  // Overflow and underflow depend on the value, not on the digit count. A tiny mantissa with e100
  // still overflows, a long integer with e-100 still underflows, and zero stays zero even with an
  // exponent too large for any integer type.
  const Case kCases[] = {
      // 1 + 2^-24 + a little: through double this becomes the tie 1 + 2^-24 and rounds to 1.0.
      {"no double rounding", "1.00000005960464477550", 0x3F800001},
      {"exact tie rounds to even", "1.000000059604644775390625", 0x3F800000},
      {"0.1", "0.1", 0x3DCCCCCD},
      {"largest float", "3.4028234663852886e38", 0x7F7FFFFF},
      {"just below the overflow threshold", "3.40282356e38", 0x7F7FFFFF},
      {"overflow to infinity", "3.4028236e38", 0x7F800000},
      {"far overflow", "1e99999999999999999999", 0x7F800000},
      {"negative overflow", "-1e39", 0xFF800000},
      {"small digits, large exponent", "0.000000000000000000000000000000000000000000000001e100",
       0x7F800000},
      {"smallest subnormal", "1e-45", 0x00000001},
      {"underflow to zero", "1e-50", 0x00000000},
      {"negative underflow to -0", "-1e-50", 0x80000000},
      {"large digits, small exponent", "100000000000000000000000000000000000000000000000e-100",
       0x00000000},
      {"zero with huge exponent", "0e99999999999", 0x00000000},
  };
  // Every row passes an empty unit, so only the numeric grammar and rounding are exercised.
  for (const Case& c : kCases) {
    // bit_cast rebuilds the expected float from its bits. same_float then compares bit for bit, so
    // a result one unit in the last place away fails.
    EXPECT_TRUE(same_float(parse_unit_f32(c.value, ""), std::bit_cast<float>(c.want_bits)))
        << c.desc;
  }
}

// parse_i32_or_zero accepts at most one sign and decimal digits only, with any number of leading
// zeros. It gives 0 for any other character, for empty or sign-only text, and for values outside
// the int32 range.
TEST(ParseI32OrZero, SignDigitsAndRange) {
  struct Case {
    const char* value;
    std::int32_t want;
  };
  // The minimum is written -2147483647 - 1 because 2147483648 on its own is not an int literal.
  // The rows around it show the full range is accepted, while one past either end gives 0.
  const Case kCases[] = {
      {"42", 42},
      {"+12", 12},
      {"007", 7},
      {"-0", 0},
      {"0000000000000000000000042", 42},
      {"2147483647", 2147483647},
      {"-2147483648", -2147483647 - 1},
      {"2147483648", 0},
      {"-2147483649", 0},
      {"99999999999999999999999", 0},
      {"", 0},
      {"-", 0},
      {"+", 0},
      {"--1", 0},
      {"12a", 0},
      {" 12", 0},
      {"1 2", 0},
      {"1.0", 0},
      {"0x1F", 0},
      {"abc", 0},
  };
  // The input text serves as the failure message, since these cases carry no description.
  for (const Case& c : kCases) EXPECT_EQ(parse_i32_or_zero(c.value), c.want) << c.value;
}

// The text mixes section headers, indented keys and CRLF endings. track_name comes from
// TrackDisplayName and not from TrackName, and the km and C units are stripped from their values
// before parsing.
TEST(ParseSessionMeta, ReadsEveryFieldFromIndentedCrLfText) {
  const std::string text =
      "WeekendInfo:\r\n"
      " TrackName: roadcourse\r\n"
      " TrackID: 127\r\n"
      " TrackLength: 5.79 km\r\n"
      " TrackDisplayName: Road Course\r\n"
      " TrackConfigName: Full Course\r\n"
      " TrackAirTemp: 25.5 C\r\n"
      " TrackSurfaceTemp: 41.20 C\r\n"
      "SessionInfo:\r\n"
      " Sessions:\r\n"
      " - SessionNum: 0\r\n"
      "   SessionType: Lone Qualify\r\n"
      "DriverInfo:\r\n"
      " Drivers:\r\n"
      " - CarIdx: 0\r\n"
      "   CarID: 67\r\n"
      "   CarScreenName: GT Coupe\r\n"
      "SplitTimeInfo:\r\n"
      " Sectors:\r\n"
      " - SectorNum: 0\r\n"
      "   SectorStartPct: 0.000000\r\n"
      " - SectorNum: 1\r\n"
      "   SectorStartPct: 0.612000\r\n"
      " - SectorNum: 2\r\n"
      "   SectorStartPct: 0.305000";
  const SessionMeta m = parse_session_meta(text);
  EXPECT_EQ(m.track_name, "Road Course");
  EXPECT_EQ(m.track_config, "Full Course");
  EXPECT_EQ(m.track_id, 127);
  EXPECT_TRUE(same_float(m.track_length_km, 5.79f));
  EXPECT_EQ(m.car_name, "GT Coupe");
  EXPECT_EQ(m.car_id, 67);
  EXPECT_EQ(m.session_type, "Lone Qualify");
  EXPECT_TRUE(same_float(m.air_temp_c, 25.5f));
  EXPECT_TRUE(same_float(m.track_temp_c, 41.2f));
  // The text lists the sector starts as 0, 0.612 and 0.305, but they come back ascending, so
  // parse_session_meta returns them sorted.
  EXPECT_TRUE(same_floats(m.sector_boundaries, {0.0f, 0.305f, 0.612f}));
}

// When a key repeats, the last line decides even if its value cannot be read. The final "CarID:
// abc" yields 0 instead of 42, "3,2 km" yields 0.0f because a decimal comma fails the grammar, and
// an empty TrackConfigName clears "Oval".
TEST(ParseSessionMeta, LastLineWinsEvenWhenUnreadable) {
  const SessionMeta m = parse_session_meta(
      "CarScreenName: First\nCarID: 1\n"
      "CarScreenName: Second\nCarID: 2\n"
      "CarScreenName: Third\nCarID: 42\n"
      "CarID: abc\n"
      "TrackLength: 3.1 km\nTrackLength: 3,2 km\n"
      "TrackConfigName: Oval\nTrackConfigName:\n"
      "TrackAirTemp: 20 C\nTrackAirTemp: 21 C\n");
  EXPECT_EQ(m.car_name, "Third");
  EXPECT_EQ(m.car_id, 0);
  EXPECT_TRUE(same_float(m.track_length_km, 0.0f));
  EXPECT_EQ(m.track_config, "");
  EXPECT_TRUE(same_float(m.air_temp_c, 21.0f));
}

// A key matches only as the whole text before the colon, at the start of a trimmed line, with
// exact case. Longer keys such as TrackDisplayNameShort and CarIdx, lower-case trackid, a space
// before the colon and a key after other words are all ignored, so every field keeps its default.
TEST(ParseSessionMeta, KeysNeedTheColonAndTheLineStart) {
  const SessionMeta m = parse_session_meta(
      "TrackDisplayNameShort: Short\n"
      "CarIdx: 5\n"
      "TrackAirDensity: 1.2\n"
      "trackid: 9\n"
      "TrackID : 9\n"
      "Name TrackDisplayName: Inner\n"
      "SessionTypeX: Race\n");
  EXPECT_EQ(m.track_name, "");
  EXPECT_EQ(m.car_id, 0);
  EXPECT_TRUE(same_float(m.air_temp_c, 0.0f));
  EXPECT_EQ(m.track_id, 0);
  EXPECT_EQ(m.session_type, "");
}

TEST(ParseSessionMeta, LineSplittingAndTrim) {
  // Lines are trimmed of Unicode white space; only LF ends a line, so a lone CR stays inside.
  const SessionMeta m = parse_session_meta(
      "\u3000\tTrackID: 5\u00A0\n"
      "TrackDisplayName: A\rB\n"
      "\n\r\n"
      "  CarID: +0012  ");
  EXPECT_EQ(m.track_id, 5);
  // The lone CR inside the line stays in the value, because only LF splits lines and trimming only
  // touches the ends.
  EXPECT_EQ(m.track_name, "A\rB");
  // "+0012" surrounded by spaces still gives 12, because the line is trimmed before
  // parse_i32_or_zero sees it, and that function itself rejects spaces.
  EXPECT_EQ(m.car_id, 12);
}

// Empty text, blank lines and only unknown keys all leave every field at its default: empty
// strings, zero numbers and no sector boundaries.
TEST(ParseSessionMeta, TextWithoutKeysGivesDefaults) {
  for (const char* text : {"", "\n\n", "WeekendInfo:\n Foo: bar\n"}) {
    const SessionMeta m = parse_session_meta(text);
    EXPECT_EQ(m.track_name, "") << text;
    EXPECT_EQ(m.track_config, "") << text;
    EXPECT_EQ(m.track_id, 0) << text;
    EXPECT_TRUE(same_float(m.track_length_km, 0.0f)) << text;
    EXPECT_EQ(m.car_name, "") << text;
    EXPECT_EQ(m.car_id, 0) << text;
    EXPECT_EQ(m.session_type, "") << text;
    EXPECT_TRUE(same_float(m.air_temp_c, 0.0f)) << text;
    EXPECT_TRUE(same_float(m.track_temp_c, 0.0f)) << text;
    EXPECT_TRUE(m.sector_boundaries.empty()) << text;
  }
}

// A Sectors: line with nothing after the colon opens a section. Inside it, a SectorStartPct value
// stays pending: a later one replaces it, an unreadable one drops it, and the units are not
// stripped. A new "- " entry line, another key or the end of the text records the pending value.
// Empty lines, SectorNum lines without a dash and a repeated Sectors: line do not record it. All
// sections feed one ascending list, and duplicates are kept.
TEST(ScanSectorBoundaries, SectionRules) {
  struct Case {
    const char* desc;
    const char* text;
    std::vector<float> want;
  };
  // Trace of the dash-line row: 0.25 is pending; "-SectorNum: 1" and "SectorNum: 1" do not record
  // it, so 0.75 replaces it. "- SectorNum: 2" then records 0.75, and the end of the text records
  // 0.9, giving {0.75, 0.9}.
  const Case kCases[] = {
      {"usual layout",
       "Sectors:\n- SectorNum: 0\n  SectorStartPct: 0.000000\n- SectorNum: 1\n"
       "  SectorStartPct: 0.500000",
       {0.0f, 0.5f}},
      {"sorted ascending",
       "Sectors:\n- SectorNum: 0\n SectorStartPct: 0.6\n- SectorNum: 1\n SectorStartPct: 0.0\n"
       "- SectorNum: 2\n SectorStartPct: 0.3\n",
       {0.0f, 0.3f, 0.6f}},
      {"indented header with CRLF",
       "  SplitTimeInfo:\r\n   Sectors:  \r\n   - SectorNum: 0\r\n     SectorStartPct: 0.25\r\n",
       {0.25f}},
      {"Sectors: with a value opens nothing",
       "Sectors: 2\n- SectorNum: 0\n SectorStartPct: 0.5\n",
       {}},
      {"SectorStartPct outside a section", "Info:\n SectorStartPct: 0.5\n", {}},
      {"another key ends the section and flushes the value",
       "Sectors:\n- SectorNum: 0\n SectorStartPct: 0.1\nCarSetup:\n SectorStartPct: 0.9\n",
       {0.1f}},
      {"a second SectorStartPct replaces the first",
       "Sectors:\n- SectorNum: 0\n SectorStartPct: 0.1\n SectorStartPct: 0.2\n",
       {0.2f}},
      {"an unreadable start drops the pending one",
       "Sectors:\n- SectorNum: 0\n SectorStartPct: 0.1\n SectorStartPct: abc\n",
       {}},
      {"no unit is removed", "Sectors:\n- SectorNum: 0\n SectorStartPct: 0.5 %\n", {}},
      {"empty, SectorNum and dash lines continue without flushing",
       "Sectors:\n\n- SectorNum: 0\n\n SectorStartPct: 0.25\n-SectorNum: 1\nSectorNum: 1\n"
       " SectorStartPct: 0.75\n- SectorNum: 2\n SectorStartPct: 0.9\n",
       {0.75f, 0.9f}},
      {"a Sectors: line does not flush",
       "Sectors:\n SectorStartPct: 0.4\nSectors:\n SectorStartPct: 0.6\n",
       {0.6f}},
      {"sections add to one list",
       "Sectors:\n- SectorNum: 0\n SectorStartPct: 0.5\nOther: 1\n"
       "Sectors:\n- SectorNum: 0\n SectorStartPct: 0.2\n",
       {0.2f, 0.5f}},
      {"a line right after Sectors: that is no entry ends it at once",
       "Sectors:\nOther: 1\n SectorStartPct: 0.5\n",
       {}},
      {"duplicates are kept",
       "Sectors:\n- SectorNum: 0\n SectorStartPct: 0.5\n"
       "- SectorNum: 1\n SectorStartPct: 0.5\n",
       {0.5f, 0.5f}},
  };
  // same_floats also compares order, so every row checks the ascending sort as well as the values.
  for (const Case& c : kCases) {
    EXPECT_TRUE(same_floats(scan_sector_boundaries(c.text), c.want)) << c.desc;
  }
}

// The expected order is the IEEE 754 total order rather than <. Negative NaN comes first, then
// -inf and -0.25, then -0.0 before 0.0, then 0.5 and inf, with positive NaN last.
TEST(ScanSectorBoundaries, TotalOrderPlacesNaNAndSignedZeros) {
  const char* text =
      "Sectors:\n"
      "- SectorNum: 0\n SectorStartPct: nan\n"
      "- SectorNum: 1\n SectorStartPct: 0.5\n"
      "- SectorNum: 2\n SectorStartPct: -nan\n"
      "- SectorNum: 3\n SectorStartPct: 0.0\n"
      "- SectorNum: 4\n SectorStartPct: inf\n"
      "- SectorNum: 5\n SectorStartPct: -0.0\n"
      "- SectorNum: 6\n SectorStartPct: -inf\n"
      "- SectorNum: 7\n SectorStartPct: -0.25\n";
  EXPECT_TRUE(same_floats(scan_sector_boundaries(text),
                          {-kNaN, -kInf, -0.25f, -0.0f, 0.0f, 0.5f, kInf, kNaN}));
  // parse_session_meta returns the same list as scan_sector_boundaries for this text, so its
  // sector_boundaries field follows the same scanning and ordering rules.
  EXPECT_TRUE(same_floats(parse_session_meta(text).sector_boundaries,
                          {-kNaN, -kInf, -0.25f, -0.0f, 0.0f, 0.5f, kInf, kNaN}));
}

}  // namespace
}  // namespace ibt
