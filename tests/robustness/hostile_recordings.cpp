// SPDX-License-Identifier: MIT
#include "hostile_recordings.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "ibt/ibt_layout.h"
#include "support/test_support.h"

namespace hostile {
namespace {

using testing_support::IbtFixture;
using testing_support::VarType;

// Extremes of the 32-bit header fields that patched() writes over a valid recording.
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

// Header field positions.
using ibt::ibt_header::kChannelCount;
using ibt::ibt_header::kChannelHeaderOffset;
using ibt::ibt_header::kDataOffset;
using ibt::ibt_header::kRecordLength;
using ibt::ibt_header::kSessionInfoLength;
using ibt::ibt_header::kSessionInfoOffset;
// Like the positions above, patched() uses this as a byte offset into the whole file and writes
// four bytes there.
constexpr std::size_t kRecordCount = ibt::ibt_disk_header::kRecordCount;

// A track name and two sectors starting at 0 and 0.5, shared by the recordings built on three_laps
// and by special_values.
const char* const kSessionText =
    "WeekendInfo:\n"
    " TrackDisplayName: Hostile Ring\n"
    " TrackID: 5\n"
    "DriverInfo:\n"
    " Drivers:\n"
    " - CarScreenName: Car\n"
    "SplitTimeInfo:\n"
    " Sectors:\n"
    " - SectorNum: 0\n"
    "   SectorStartPct: 0.000000\n"
    " - SectorNum: 1\n"
    "   SectorStartPct: 0.500000\n";

// ---- Recordings ---------------------------------------------------------------------------------

void add_lap_channels(IbtFixture& fx) {
  // The channels the lap recordings use; a record made through add_record may give values to only
  // some of them, as odd_lap_counters gives four.
  fx.add_channel("SessionTime", VarType::Double);
  fx.add_channel("Lap", VarType::Int);
  fx.add_channel("LapDistPct", VarType::Float);
  fx.add_channel("Speed", VarType::Float);
  fx.add_channel("Yaw", VarType::Float);
  fx.add_channel("YawRate", VarType::Float);
  fx.add_channel("Lat", VarType::Double);
  fx.add_channel("Lon", VarType::Double);
}

/// Three valid laps of four records (4 s apart), then the first record of lap 4.
IbtFixture three_laps() {
  IbtFixture fx;
  fx.layout().session_text = kSessionText;
  add_lap_channels(fx);
  // Thirteen records: Lap = 1 + i / 4 gives laps 1 to 3 for i 0 to 11 and lap 4 for i = 12. Lap 1
  // holds i 0 to 3, so its Lat runs from 47.0000 to 47.0003 and its Lon from 8.0000 to 8.0003, the
  // bounds in kBaseLap1. LapDistPct steps 0.01, 0.26, 0.51, 0.76 in each lap.
  for (int i = 0; i < 13; ++i) {
    fx.add_record({{"SessionTime", 4.0 * i},
                   {"Lap", 1 + i / 4},
                   {"LapDistPct", (i % 4) * 0.25 + 0.01},
                   {"Speed", 50.0},
                   {"Yaw", 0.1 * i},
                   {"YawRate", 0.5},
                   {"Lat", 47.0 + 1e-4 * i},
                   {"Lon", 8.0 + 1e-4 * i}});
  }
  return fx;
}

/// The recording of base with 32-bit header fields (position, value) overwritten.
std::function<std::string()> patched(std::vector<std::pair<std::size_t, std::int32_t>> fields,
                                     IbtFixture (*base)() = three_laps) {
  // Captures the field list and base by value and builds the bytes only when called, so each run
  // gets a fresh recording.
  return [fields, base] {
    std::string bytes = base().bytes();
    // Each value is copied as four bytes in this machine's byte order; every position must leave
    // four bytes inside the base recording.
    for (const auto& [at, value] : fields) std::memcpy(bytes.data() + at, &value, 4);
    return bytes;
  };
}

/// Every channel either tool reads, every value cycling through NaN, the infinities, subnormals
/// and the extremes of its type; SessionTime, Lap and LapDistPct give one valid lap of 120
/// records.
std::string special_values() {
  IbtFixture fx;
  fx.layout().session_text = kSessionText;
  fx.add_channel("SessionTime", VarType::Double);
  fx.add_channel("Lap", VarType::Int);
  fx.add_channel("LapDistPct", VarType::Float);
  const char* const floats[] = {
      "Brake",    "Throttle",  "Speed",     "RPM",       "SteeringWheelAngle",
      "LatAccel", "LongAccel", "YawRate",   "Yaw",       "Clutch",
      "Pitch",    "Roll",      "VertAccel", "FuelLevel", "LFtempCM",
      "RFtempCM", "LRtempCM",  "RRtempCM",  "LFwearM",   "RFwearM",
      "LRwearM",  "RRwearM"};
  for (const char* name : floats) fx.add_channel(name, VarType::Float);
  fx.add_channel("Gear", VarType::Int);
  fx.add_channel("DRS_Status", VarType::Int);
  fx.add_channel("BrakeABSactive", VarType::Bool);
  fx.add_channel("dcTractionControl", VarType::Int);
  fx.add_channel("Lat", VarType::Double);
  fx.add_channel("Lon", VarType::Double);
  // Besides NaN and the infinities: 1e-45 is subnormal as a float and 1e-310 as a double, the
  // double extremes overflow a float, -0.0 keeps its sign, and 2147483648.0 is one above the
  // largest 32-bit integer.
  const double values[] = {std::numeric_limits<double>::quiet_NaN(),
                           std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity(),
                           1e-45,
                           -1e-45,
                           1e-310,
                           std::numeric_limits<float>::max(),
                           -std::numeric_limits<float>::max(),
                           std::numeric_limits<double>::max(),
                           -std::numeric_limits<double>::max(),
                           -0.0,
                           2147483648.0};
  const std::size_t n = std::size(values);
  for (int i = 0; i < 121; ++i) {
    // add_record creates the record slot with SessionTime and Lap. At the end of the iteration the
    // whole record is replaced by the buffer filled below, which also sets LapDistPct from 0 to 1.
    fx.add_record({{"SessionTime", 0.1 * i}, {"Lap", i < 120 ? 1 : 2}});
    ibtwrite::RecordBuffer rec(static_cast<std::size_t>(fx.layout().record_length));
    rec.set(*fx.find("SessionTime"), 0.1 * i);
    rec.set(*fx.find("Lap"), i < 120 ? 1 : 2);
    rec.set(*fx.find("LapDistPct"), i / 120.0);
    // k starts at the record index, so channel j of record i gets values[(i + j) % 12], and every
    // value reaches every float channel. After the 22 float channels k is i + 22. Record 0 then
    // gets Gear = ints[4] = 2, DRS_Status = ints[5] = 255, BrakeABSactive = (22 * 37) mod 256 =
    // 46, Lat = values[1] = +inf and Lon = values[3] = 1e-45.
    std::size_t k = static_cast<std::size_t>(i);
    for (const char* name : floats) rec.set(*fx.find(name), values[k++ % n]);
    // Integer channels get their extremes, flags their non-zero patterns.
    const std::int32_t ints[] = {kMin, kMax, -1, 0, 2, 255};
    // put writes raw bytes at the channel's offset: the integer channels get exact 32-bit
    // patterns, and the boolean gets one byte cut from k * 37.
    rec.put(static_cast<std::size_t>(fx.find("Gear")->offset), ints[k % 6]);
    rec.put(static_cast<std::size_t>(fx.find("DRS_Status")->offset), ints[(k + 1) % 6]);
    rec.put(static_cast<std::size_t>(fx.find("BrakeABSactive")->offset),
            static_cast<std::uint8_t>(k * 37));
    rec.put(static_cast<std::size_t>(fx.find("dcTractionControl")->offset), ints[(k + 2) % 6]);
    rec.set(*fx.find("Lat"), values[(k + 3) % n]);
    rec.set(*fx.find("Lon"), values[(k + 5) % n]);
    fx.record(static_cast<std::size_t>(i)) = rec.bytes();
  }
  return fx.bytes();
}

/// SessionTime itself not a number, infinite or huge: no lap is valid.
std::string special_times() {
  IbtFixture fx;
  add_lap_channels(fx);
  const double times[] = {std::numeric_limits<double>::quiet_NaN(),
                          20.0,
                          std::numeric_limits<double>::infinity(),
                          -std::numeric_limits<double>::infinity(),
                          1e308,
                          -1e308,
                          5e-324};
  // Lap equals the index, so each of the seven records opens its own lap with one of these times;
  // only 20.0 is neither NaN, infinite, huge nor subnormal.
  for (int i = 0; i < 7; ++i)
    fx.add_record({{"SessionTime", times[i]}, {"Lap", i}, {"Speed", 10.0}});
  return fx.bytes();
}

/// A lap counter that jumps, repeats (after another lap), goes negative and to its extremes.
std::string odd_lap_counters() {
  IbtFixture fx;
  add_lap_channels(fx);
  // Eleven records 11 s apart with LapDistPct fixed at 0.5. Lap 7 appears at records 1, 2, 4 and
  // 9, and the case asks runpick for lap 7.
  const int laps[] = {0, 7, 7, 3, 7, -3, -3, kMin, kMax, 7, 0};
  for (int i = 0; i < 11; ++i) {
    fx.add_record(
        {{"SessionTime", 11.0 * i}, {"Lap", laps[i]}, {"LapDistPct", 0.5}, {"Speed", 20.0}});
  }
  return fx.bytes();
}

/// A session text of 8 MB in one line without a line feed.
std::string long_session_line() {
  IbtFixture fx = three_laps();
  // 8u << 20 is 8,388,608 characters. The records stay those of three_laps, so only the session
  // text is hostile.
  fx.layout().session_text = "TrackDisplayName: " + std::string(8u << 20, 'x');
  return fx.bytes();
}

/// 5000 sector boundaries and one valid lap of 1000 records that passes them all.
std::string many_sectors() {
  IbtFixture fx;
  std::string text = "SplitTimeInfo:\n Sectors:\n";
  // std::to_string prints six decimals, so sector 1 starts at 0.000200 and sector 4999 at
  // 0.999800.
  for (int i = 0; i < 5000; ++i) {
    text += " - SectorNum: " + std::to_string(i) +
            "\n   SectorStartPct: " + std::to_string(i / 5000.0) + "\n";
  }
  fx.layout().session_text = text;
  add_lap_channels(fx);
  // 1001 records 0.02 s apart. Lap 1 covers i 0 to 999 in 20 s, with LapDistPct stepping by 0.001,
  // so each step passes five sector starts. Record 1000 opens lap 2 and closes lap 1.
  for (int i = 0; i <= 1000; ++i) {
    fx.add_record({{"SessionTime", 0.02 * i},
                   {"Lap", i < 1000 ? 1 : 2},
                   {"LapDistPct", i / 1000.0},
                   {"Speed", 40.0}});
  }
  return fx.bytes();
}

/// 3000 records, each one its own valid lap of 11 s.
std::string every_record_a_lap() {
  IbtFixture fx;
  add_lap_channels(fx);
  // Lap numbers 1 to 3000 with one record each; the case asks runpick for lap 1500.
  for (int i = 0; i < 3000; ++i) {
    fx.add_record(
        {{"SessionTime", 11.0 * i}, {"Lap", i + 1}, {"LapDistPct", 0.5}, {"Speed", 30.0}});
  }
  return fx.bytes();
}

/// Records of one byte holding a boolean channel only.
std::string one_byte_records() {
  IbtFixture fx;
  fx.add_channel("BrakeABSactive", VarType::Bool);
  // Each record is one byte, alternating 0 and 1.
  for (int i = 0; i < 100; ++i) fx.add_raw_record(std::string(1, static_cast<char>(i % 2)));
  return fx.bytes();
}

/// A record of 13 bytes: SessionTime in bytes 4 to 11, a bool in the last byte, Gear (read as a
/// byte, four bytes wide) in bytes 9 to 12; with `speed_offset`, a Speed channel there.
std::string last_byte_channels(std::optional<std::int32_t> speed_offset) {
  IbtFixture fx;
  // Explicit offsets: Lap in bytes 0 to 3, SessionTime in 4 to 11, the bool at 12, and Gear at 9,
  // overlapping both. record_length is set to 13 by hand below.
  fx.add_channel("Lap", VarType::Int, 0);
  fx.add_channel("SessionTime", VarType::Double, 4);
  fx.add_channel("BrakeABSactive", VarType::Bool, 12);
  fx.add_channel("Gear", VarType::Int, 9);
  // With speed_offset 10, the four-byte float spans bytes 10 to 13, one past the 13-byte record,
  // which both tools reject with does_not_fit("Speed", 13).
  if (speed_offset) fx.add_channel("Speed", VarType::Float, *speed_offset);
  fx.layout().record_length = 13;
  for (int i = 0; i < 4; ++i) {
    std::string rec(13, '\0');
    // Four records: laps 1, 1, 2, 2 at 0, 11, 22 and 33 s, with the bool byte always 1.
    const std::int32_t lap = 1 + i / 2;
    const double t = 11.0 * i;
    std::memcpy(rec.data(), &lap, 4);
    std::memcpy(rec.data() + 4, &t, 8);
    rec[12] = 1;
    fx.add_raw_record(rec);
  }
  return fx.bytes();
}

/// 20000 channel headers, none of them a channel the tools read.
std::string many_channels() {
  IbtFixture fx;
  // Every header places a four-byte Float at offset 0, so the single four-byte record holds all
  // 20000 channels.
  for (int i = 0; i < 20000; ++i) fx.add_channel("Other" + std::to_string(i), VarType::Float, 0);
  fx.add_raw_record(std::string(4, '\0'));
  return fx.bytes();
}

// ---- The table ----------------------------------------------------------------------------------

const std::string kDone = "Done!";
const std::string kEof =
    "Error: Error { kind: UnexpectedEof, message: \"failed to fill whole buffer\" }";
// The line a seek to a negative offset ends with, built by os_error_text from the POSIX error text
// and kWindowsNegativeSeek.
const std::string kSeekBeforeStart =
    "Error: " + testing_support::os_error_text(
                    "Os { code: 22, kind: InvalidInput, message: \"Invalid argument\" }",
                    testing_support::kWindowsNegativeSeek);
const std::string kNegativeRecordLength =
    "Error: Error { kind: InvalidData, message: \"record length is negative\" }";
// runpick's last line for lap 1 of three_laps: the Lat and Lon range of its records 0 to 3.
const std::string kBaseLap1 = "GPS bounds: lat 47.000000 to 47.000300, lon 8.000000 to 8.000300";
// Expected as the whole last stderr line, so the cases that use it expect nothing printed after
// it.
std::string not_found(int lap) {
  return "Lap " + std::to_string(lap) + " not found or invalid. Available laps:";
}
// For example, does_not_fit("Speed", 13) ends in "channel Speed does not fit in a record of 13
// bytes\" }".
std::string does_not_fit(const char* channel, int length) {
  return "Error: Error { kind: InvalidData, message: \"channel " + std::string(channel) +
         " does not fit in a record of " + std::to_string(length) + " bytes\" }";
}

}  // namespace

std::vector<Case> cases() {
  // Each entry has a name, a function that builds the bytes, and then the expected {exit status,
  // last stderr line} for sesscan and then for runpick; a trailing number, as 7 and 1500 below, is
  // the lap runpick is asked for. The patched cases change one or two header fields of three_laps
  // unless another base is given, as the empty IbtFixture in the case with no channels.
  return {
      {"plain three laps", [] { return three_laps().bytes(); }, {0, kDone}, {0, kBaseLap1}},
      // Sizes and counts far beyond the file.
      {"huge channel_count", patched({{kChannelCount, kMax}}), {1, kEof}, {1, kEof}},
      {"huge record_length", patched({{kRecordLength, kMax}}), {1, kEof}, {1, kEof}},
      {"huge session_info_length",
       patched({{kSessionInfoLength, kMax}}),
       {1, kEof},
       {0, kBaseLap1}},
      {"huge record_count", patched({{kRecordCount, kMax}}), {1, kEof}, {1, kEof}},
      {"huge record_count of empty records",
       patched({{kRecordLength, 0}, {kRecordCount, kMax}}),
       {1, does_not_fit("SessionTime", 0)},
       {1, does_not_fit("SessionTime", 0)}},
      {"huge record_count of empty records, no channels",
       patched({{kRecordCount, kMax}}, [] { return IbtFixture(); }),
       {0, kDone},
       {1, not_found(1)}},
      // Negative values.
      {"negative channel_count", patched({{kChannelCount, -1}}), {0, kDone}, {1, not_found(1)}},
      {"negative record_length",
       patched({{kRecordLength, -4}}),
       {1, kNegativeRecordLength},
       {1, kNegativeRecordLength}},
      {"negative session_info_length",
       patched({{kSessionInfoLength, -1}}),
       {1,
        "Error: Error { kind: InvalidData, message: \"session information length is negative\" }"},
       {0, kBaseLap1}},
      {"negative record_count", patched({{kRecordCount, -1}}), {1, kEof}, {1, kEof}},
      {"most negative record_count", patched({{kRecordCount, kMin}}), {1, kEof}, {1, kEof}},
      {"negative channel_header_offset",
       patched({{kChannelHeaderOffset, kMin}}),
       {1, kSeekBeforeStart},
       {1, kSeekBeforeStart}},
      {"negative session_info_offset",
       patched({{kSessionInfoOffset, -1}}),
       {1, kSeekBeforeStart},
       {0, kBaseLap1}},
      // sesscan then starts the records after the session text, where they are.
      {"negative data_offset", patched({{kDataOffset, -1}}), {0, kDone}, {1, kSeekBeforeStart}},
      // Offsets past the end of the file.
      {"channel table past the end", patched({{kChannelHeaderOffset, kMax}}), {1, kEof}, {1, kEof}},
      {"session text past the end",
       patched({{kSessionInfoOffset, kMax}}),
       {1, kEof},
       {0, kBaseLap1}},
      {"records past the end", patched({{kDataOffset, kMax}}), {1, kEof}, {1, kEof}},
      // Overlapping tables.
      {"channel table over the header",
       patched({{kChannelHeaderOffset, 0}}),
       {0, kDone},
       {0, "Dead reckoning: track size 2.5m x 0.0m"}},
      {"records over the channel table",
       patched({{kDataOffset,
                 static_cast<std::int32_t>(ibt::ibt_header::kSize + ibt::ibt_disk_header::kSize)}}),
       {0, kDone},
       {1, not_found(1)}},
      {"session text over the header",
       patched({{kSessionInfoOffset, 0}, {kSessionInfoLength, 400}}),
       {0, kDone},
       {0, kBaseLap1}},
      // Record lengths and channel positions at the limits.
      {"record length of 1",
       patched({{kRecordLength, 1}}),
       {1, does_not_fit("SessionTime", 1)},
       {1, does_not_fit("SessionTime", 1)}},
      {"records of one byte", one_byte_records, {0, kDone}, {1, not_found(1)}},
      {"channels ending at the last byte",
       [] { return last_byte_channels(std::nullopt); },
       {0, kDone},
       {0, "Warning: Could not calculate dead reckoning positions (scale too small)"}},
      {"a channel one byte past the record",
       [] { return last_byte_channels(10); },
       {1, does_not_fit("Speed", 13)},
       {1, does_not_fit("Speed", 13)}},
      // Values.
      {"NaN, infinities, subnormals and extremes in every channel",
       special_values,
       {0, kDone},
       {0, "GPS bounds: lat -inf to inf, lon -inf to inf"}},
      {"SessionTime not a number or infinite", special_times, {0, kDone}, {1, "  Lap 0: 20.000s"}},
      {"lap counters that jump, repeat and go negative",
       odd_lap_counters,
       {0, kDone},
       {0, "Warning: Could not calculate dead reckoning positions (scale too small)"},
       7},
      // Size.
      {"a session text of 8 MB in one line", long_session_line, {0, kDone}, {0, kBaseLap1}},
      {"5000 sector boundaries",
       many_sectors,
       {0, kDone},
       {0, "Dead reckoning: track size 666.0m x 0.0m"}},
      {"every record its own valid lap",
       every_record_a_lap,
       {0, kDone},
       {0, "Warning: Could not calculate dead reckoning positions (scale too small)"},
       1500},
      {"20000 channel headers", many_channels, {0, kDone}, {1, not_found(1)}},
      // Cut files.
      {"empty file", [] { return std::string(); }, {1, kEof}, {1, kEof}},
      {"file ending inside the disk header",
       [] { return three_laps().bytes().substr(0, 130); },
       {1, kEof},
       {1, kEof}},
      {"file ending inside a record",
       [] {
         // Dropping the last 3 bytes cuts the final record short, so both tools meet the end of
         // the file inside it.
         const std::string b = three_laps().bytes();
         return b.substr(0, b.size() - 3);
       },
       {1, kEof},
       {1, kEof}},
  };
}

}  // namespace hostile
