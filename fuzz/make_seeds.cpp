// SPDX-License-Identifier: MIT
// Writes the seed corpus of the fuzz targets: make_seeds <folder> fills <folder>/<target>/ with
// small inputs made by the fixture writer (recordings) and by hand (texts, float bits). Each seed
// reaches a different path of its target; all stay a few kilobytes.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "ibtwrite/ibt_writer.h"

namespace {

using ibtwrite::IbtFixture;
using ibtwrite::VarType;

namespace fs = std::filesystem;

void save(const fs::path& folder, const std::string& name, std::string_view bytes) {
  fs::create_directories(folder);
  std::ofstream f(folder / name, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  std::printf("%s (%zu bytes)\n", (folder / name).c_str(), bytes.size());
}

const char* const kSessionText =
    "WeekendInfo:\n"
    " TrackDisplayName: Seed Ring\n"
    " TrackConfigName: Short\n"
    " TrackID: 42\n"
    " TrackLength: 2.50 km\n"
    " TrackAirTemp: 21.50 C\n"
    " TrackSurfaceTemp: 30.00 C\n"
    "SessionInfo:\n"
    " Sessions:\n"
    " - SessionNum: 0\n"
    "   SessionType: Race\n"
    "DriverInfo:\n"
    " Drivers:\n"
    " - CarIdx: 0\n"
    "   CarScreenName: Seed Car\n"
    "   CarID: 9\n"
    "SplitTimeInfo:\n"
    " Sectors:\n"
    " - SectorNum: 0\n"
    "   SectorStartPct: 0.000000\n"
    " - SectorNum: 1\n"
    "   SectorStartPct: 0.330000\n"
    " - SectorNum: 2\n"
    "   SectorStartPct: 0.660000\n";

/// Every channel either tool looks up, each of its usual type.
IbtFixture all_channels() {
  IbtFixture fx;
  fx.layout().session_text = kSessionText;
  fx.add_channel("SessionTime", VarType::Double);
  fx.add_channel("Lap", VarType::Int);
  fx.add_channel("LapDistPct", VarType::Float);
  for (const char* name : {"Brake", "Throttle", "Speed"}) fx.add_channel(name, VarType::Float);
  fx.add_channel("Gear", VarType::Int);
  for (const char* name : {"RPM", "SteeringWheelAngle", "LatAccel", "LongAccel"}) {
    fx.add_channel(name, VarType::Float);
  }
  fx.add_channel("Lat", VarType::Double);
  fx.add_channel("Lon", VarType::Double);
  for (const char* name : {"YawRate", "Yaw", "Clutch", "Pitch", "Roll", "VertAccel"}) {
    fx.add_channel(name, VarType::Float);
  }
  fx.add_channel("BrakeABSactive", VarType::Bool);
  fx.add_channel("dcTractionControl", VarType::Int);
  fx.add_channel("FuelLevel", VarType::Float);
  for (const char* name : {"LFtempCM", "RFtempCM", "LRtempCM", "RRtempCM", "LFwearM", "RFwearM",
                           "LRwearM", "RRwearM"}) {
    fx.add_channel(name, VarType::Float);
  }
  fx.add_channel("DRS_Status", VarType::Int);
  return fx;
}

/// Three laps of four records, one record every 4 s, every channel moving.
IbtFixture three_laps() {
  IbtFixture fx = all_channels();
  for (int i = 0; i < 13; ++i) {
    const double pct = (i % 4) * 0.25 + 0.02;
    fx.add_record({{"SessionTime", 4.0 * i},
                   {"Lap", 1 + i / 4},
                   {"LapDistPct", pct},
                   {"Brake", i % 4 == 1 ? 0.8 : 0.0},
                   {"Throttle", i % 4 == 1 ? 0.0 : 1.0},
                   {"Speed", 40.0 + i},
                   {"Gear", 2 + i % 3},
                   {"RPM", 6000 + 100 * i},
                   {"SteeringWheelAngle", 0.1 * (i % 3)},
                   {"LatAccel", 9.0},
                   {"LongAccel", -4.0},
                   {"Lat", 47.2 + i * 1e-4},
                   {"Lon", 8.5 + i * 1e-4},
                   {"YawRate", 0.3},
                   {"Yaw", 0.5 * i},
                   {"Clutch", 0.2},
                   {"Pitch", 0.01},
                   {"Roll", -0.02},
                   {"VertAccel", 9.9},
                   {"BrakeABSactive", i % 2},
                   {"dcTractionControl", i % 3},
                   {"FuelLevel", 20.0 - 0.1 * i},
                   {"LFtempCM", 80},
                   {"RFtempCM", 81},
                   {"LRtempCM", 82},
                   {"RRtempCM", 83},
                   {"LFwearM", 0.9},
                   {"RFwearM", 0.91},
                   {"LRwearM", 0.92},
                   {"RRwearM", 0.93},
                   {"DRS_Status", i % 3}});
  }
  return fx;
}

/// One valid lap of 101 records (10.1 s) that draws a track outline and has a braking zone,
/// then the first record of the next lap.
IbtFixture outline_lap() {
  IbtFixture fx;
  fx.layout().session_text = "WeekendInfo:\n TrackDisplayName: Loop\n TrackID: 3\n";
  fx.add_channel("SessionTime", VarType::Double);
  fx.add_channel("Lap", VarType::Int);
  fx.add_channel("LapDistPct", VarType::Float);
  fx.add_channel("Speed", VarType::Float);
  fx.add_channel("Brake", VarType::Float);
  fx.add_channel("YawRate", VarType::Float);
  fx.add_channel("Yaw", VarType::Float);
  for (int i = 0; i < 102; ++i) {
    fx.add_record({{"SessionTime", 0.1 * i},
                   {"Lap", i <= 100 ? 1 : 2},
                   {"LapDistPct", i <= 100 ? i / 101.0 : 0.0},
                   {"Speed", 60.0},
                   {"Brake", (i >= 30 && i < 50) ? 0.9 : 0.0},
                   {"YawRate", 0.62},
                   {"Yaw", 0.0}});
  }
  return fx;
}

/// runpick's channels with GPS, Gear as a byte-wide value in an int, SessionTime declared float
/// (sesscan then reads it as 0.0, runpick as the raw eight bytes).
IbtFixture gps_laps() {
  IbtFixture fx;
  fx.layout().session_text = "\xEF\xBB\xBF" + std::string(kSessionText);
  fx.add_channel("SessionTime", VarType::Float, 0);
  fx.add_channel("Pad", VarType::Float, 4);
  fx.add_channel("Lap", VarType::Int);
  fx.add_channel("LapDistPct", VarType::Float);
  fx.add_channel("Speed", VarType::Float);
  fx.add_channel("Gear", VarType::Int);
  fx.add_channel("Yaw", VarType::Float);
  fx.add_channel("YawRate", VarType::Float);
  fx.add_channel("Lat", VarType::Double);
  fx.add_channel("Lon", VarType::Double);
  const ibtwrite::ChannelDef* time = fx.find("SessionTime");
  for (int i = 0; i < 9; ++i) {
    fx.add_record({{"Lap", 1 + i / 3},
                   {"LapDistPct", (i % 3) * 0.4},
                   {"Speed", 55.5},
                   {"Gear", 3},
                   {"Yaw", 0.3 * i},
                   {"YawRate", 0.2},
                   {"Lat", i == 4 ? 0.0 : 47.0 + i * 1e-3},
                   {"Lon", -122.0 - i * 1e-3}});
    // The eight bytes at offset 0 hold a double, although the channel says float.
    std::string& bytes = fx.record(static_cast<std::size_t>(i));
    const double t = 5.5 * i;
    std::memcpy(bytes.data() + time->offset, &t, 8);
  }
  return fx;
}

/// Session text in UTF-16LE with its mark, data_offset 0 (sesscan starts the records after the
/// text; runpick at the start of the file), names padded with spaces, a duplicate channel.
IbtFixture utf16_session() {
  IbtFixture fx;
  std::string text = "\xFF\xFE";
  for (char c : std::string(kSessionText)) text += std::string{c, '\0'};
  fx.layout().session_text = text;
  fx.layout().data_offset = 0;
  fx.add_channel("  SessionTime ", VarType::Double);
  fx.add_channel("Lap", VarType::Int);
  fx.add_channel("Lap", VarType::Int);
  fx.add_channel("LapDistPct", VarType::Float);
  fx.add_channel("BrakeABSactive", VarType::Float);
  fx.add_channel("dcTractionControl", VarType::Bool);
  for (int i = 0; i < 6; ++i) {
    fx.add_record({{"  SessionTime ", 7.0 * i},
                   {"Lap", i < 3 ? 4 : 5},
                   {"LapDistPct", i < 3 ? 0.3 * i + 0.1 : 0.3 * (i - 3) + 0.05},
                   {"BrakeABSactive", 1.0},
                   {"dcTractionControl", 1}});
  }
  return fx;
}

/// Lap distance that wraps without a lap change, a lap counter that jumps, repeats and goes
/// negative, and values that are not numbers.
IbtFixture odd_counters() {
  IbtFixture fx;
  fx.add_channel("SessionTime", VarType::Double);
  fx.add_channel("Lap", VarType::Int);
  fx.add_channel("LapDistPct", VarType::Float);
  fx.add_channel("Speed", VarType::Float);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const int laps[] = {0, 0, 0, 7, 7, -3, -3, 2, 2, 2, 2};
  const double pcts[] = {0.2, 0.95, 0.05, 0.5, 0.99, 0.01, 0.5, 0.3, 0.95, 0.02, 0.5};
  const double speeds[] = {1, nan, inf, -inf, 1e30, 1e-40, -0.0, 3, 4, 5, 6};
  for (int i = 0; i < 11; ++i) {
    fx.add_record({{"SessionTime", i == 6 ? nan : 11.0 * i},
                   {"Lap", laps[i]},
                   {"LapDistPct", pcts[i]},
                   {"Speed", speeds[i]}});
  }
  return fx;
}

std::string with_flags(std::string bytes, std::uint8_t flags, std::int32_t lap_minus_one = 0) {
  bytes[0] = static_cast<char>(static_cast<std::uint8_t>(bytes[0]) | flags);
  std::memcpy(bytes.data() + 12, &lap_minus_one, 4);
  return bytes;
}

void recordings(const fs::path& folder) {
  const std::string three = three_laps().bytes();
  save(folder, "three_laps.ibt", three);
  save(folder, "three_laps_lap2_output_quiet.ibt", with_flags(three, 0x30, 1));
  save(folder, "three_laps_output_is_input.ibt", with_flags(three, 0x40, 2));
  save(folder, "three_laps_truncated.ibt", three.substr(0, three.size() - 70));
  save(folder, "outline_lap.ibt", outline_lap().bytes());
  save(folder, "gps_laps_lap2.ibt", with_flags(gps_laps().bytes(), 0, 1));
  save(folder, "utf16_session.ibt", with_flags(utf16_session().bytes(), 0, 3));
  save(folder, "odd_counters.ibt", with_flags(odd_counters().bytes(), 0, 1));

  IbtFixture negative = outline_lap();
  negative.layout().record_count = -1;
  save(folder, "negative_record_count.ibt", negative.bytes());

  IbtFixture one_byte;
  one_byte.add_channel("BrakeABSactive", VarType::Bool);
  for (int i = 0; i < 40; ++i) one_byte.add_raw_record(std::string(1, static_cast<char>(i / 8)));
  save(folder, "record_length_1.ibt", one_byte.bytes());

  save(folder, "header_only.ibt", IbtFixture().bytes());
}

void texts(const fs::path& folder) {
  using namespace std::string_literals;
  save(folder, "name", "Speed\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0"s);
  save(folder, "padded", " \t Speed \0 \0\0"s);
  save(folder, "utf8_mark",
       "\xEF\xBB\xBF\xE2\x80\x83"
       "Caf\xC3\xA9 \xE3\x80\x80\0"s);
  save(folder, "utf8_malformed",
       "\xEF\xBB\xBF\xC3\x28\xE2\x82\xF0\x9F\x98\xC0\xAF\xED\xA0\x80\xF4\x90\x80\x80"s);
  save(folder, "utf16le",
       "\xFF\xFE"
       "A\0\xE9\0=\xD8\x00\xDE\x00\xD8 \0\0"s);
  save(folder, "utf16be",
       "\xFE\xFF"
       "\0A\0\xA0\xDC\x00\xD8=\xDE\x00\0"s);
  save(folder, "windows1252", "\x80\x81\x85\x8D\x9F\xA0\xFF text \xA0"s);
}

void session_texts(const fs::path& folder) {
  using namespace std::string_literals;
  save(folder, "session", kSessionText);
  std::string crlf;
  for (char c : std::string(kSessionText)) crlf += c == '\n' ? "\r\n"s : std::string(1, c);
  save(folder, "session_crlf", crlf);
  save(folder, "odd_values",
       "TrackDisplayName: a: b : c\n"
       "TrackID: -2147483648\n"
       "CarID: 2147483648\n"
       "TrackLength: 1 km km\n"
       "TrackAirTemp: -InFiNiTy C\n"
       "TrackSurfaceTemp: nan C\n"
       " Sectors:\n"
       " - SectorNum: 0\n"
       "   SectorStartPct: nan\n"
       " - SectorNum: 1\n"
       "   SectorStartPct: -0\n"
       "\n"
       " - SectorNum: 2\n"
       "   SectorStartPct: 1e-45\n"
       "   SectorStartPct: .5e1\n"
       "Other: x\n"
       "Sectors:\n"
       "- SectorNum: 3\n"
       "SectorStartPct: 0.25\n");
  save(folder, "mark_and_nul",
       "\xEF\xBB\xBFTrackDisplayName: \xE2\x80\xA8X\xE2\x80\xA9\nCarScreenName: \0y\0\0\0"s);
}

void floats(const fs::path& folder) {
  const auto pair = [](double d, float f) {
    std::string bytes(12, '\0');
    std::memcpy(bytes.data(), &d, 8);
    std::memcpy(bytes.data() + 8, &f, 4);
    return bytes;
  };
  save(folder, "tenth", pair(0.1, 0.1f));
  save(folder, "thresholds", pair(1e15, 1e-4f));
  save(folder, "above", pair(1e16, 1e16f));
  save(folder, "small", pair(1e-5, 9.999999e-5f));
  save(folder, "tiny", pair(5e-324, 1e-45f));
  save(folder, "huge", pair(std::numeric_limits<double>::max(), std::numeric_limits<float>::max()));
  save(folder, "negative_zero", pair(-0.0, -0.0f));
  save(folder, "nan_and_infinity",
       pair(std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<float>::infinity()));
  save(folder, "integers", pair(123456789012345.0, 16777216.0f));
}

/// Writer inputs (see writer_harness.h): byte 0 the indent, byte 1 the buffer size, then one
/// byte per node kind (% 11: 0 null ... 6 string, 7 array, 8 object, 9 and 10 the two tools'
/// sample tables) followed by its contents.
void writer_inputs(const fs::path& folder) {
  using namespace std::string_literals;
  // An object holding a table of each tool (rows of raw bytes: all bits set, then counting).
  const auto row_bytes = [](int n) {
    std::string bytes;
    for (int i = 0; i < n; ++i) bytes += static_cast<char>(i < 120 ? 0xFF : i * 7);
    return bytes;
  };
  std::string tables = "\x01\x04\x08\x02"s;    // indent 2, 8192 bytes, an object of two members
  tables += "\x0c\x09\x03"s + row_bytes(400);  // name 12: sesscan's table of three rows
  tables += "\x0d\x0a\x02"s + row_bytes(120);  // name 13: runpick's table of two rows
  save(folder, "tables", tables);
  // Arrays 45 deep, a string of escapes at the bottom.
  std::string deep = "\x00\x00"s;
  for (int i = 0; i < 45; ++i) deep += "\x07\x02"s;
  deep += "\x06\x10\x04\x05\x07\x0c\x0d\x0e\x0f\x10\x11\x12\x13\x01\x02\x03\x08\x09\x0a\x0b"s;
  save(folder, "deep", deep);
  // 300 spaces a level through a 256-byte buffer; member names that need escapes or are longer
  // than the buffer.
  save(
      folder, "long_indent",
      "\x08\x00\x08\x05\x05\x01\x07\x02\x02\x01\x01\x06\x03\x12\x00\x08\x02\x13\x04\x00\x00\x80\x7f"s);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "Usage: %s <corpus folder>\n", argv[0]);
    return 1;
  }
  const fs::path root(argv[1]);
  recordings(root / "sesscan_run");
  recordings(root / "runpick_run");
  texts(root / "decode_text");
  session_texts(root / "session_meta");
  floats(root / "float_text");
  writer_inputs(root / "json_writer");
  return 0;
}
