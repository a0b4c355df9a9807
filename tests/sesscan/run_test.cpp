// SPDX-License-Identifier: MIT
#include "sesscan/run.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <memory>

#include "ibt/buffered_reader.h"
#include "support/test_support.h"
#include "telemetry/output_file.h"

namespace {

using testing_support::IbtFixture;
using testing_support::os_error_text;
using testing_support::read_file;
using testing_support::RunOutput;
using testing_support::TempDir;
using testing_support::VarType;

// Puts the program name in front as the first argument, as a real command line would have it, then
// runs sesscan::run with its standard output and error captured.
RunOutput sesscan(std::vector<std::string> args) {
  args.insert(args.begin(), "sesscan");
  return testing_support::run_captured(sesscan::run, std::move(args));
}

// The blank TrackConfigName shows as "()" in the progress lines and as a null track_config in the
// document. The two SectorStartPct values become the sector boundaries 0.0 and 0.5.
const char* const kSessionText =
    "WeekendInfo:\n"
    " TrackDisplayName: Test Ring\n"
    " TrackConfigName: \n"
    " TrackID: 7\n"
    " TrackLength: 1.25 km\n"
    " TrackAirTemp: 21.50 C\n"
    " TrackSurfaceTemp: 30.00 C\n"
    "SessionInfo:\n"
    " Sessions:\n"
    " - SessionNum: 0\n"
    "   SessionType: Practice\n"
    "DriverInfo:\n"
    " Drivers:\n"
    " - CarIdx: 0\n"
    "   CarScreenName: Test Car\n"
    "   CarID: 3\n"
    "SplitTimeInfo:\n"
    " Sectors:\n"
    " - SectorNum: 0\n"
    "   SectorStartPct: 0.000000\n"
    " - SectorNum: 1\n"
    "   SectorStartPct: 0.500000\n";

/// Two valid laps of two records each (one record every 6 s), and a short running lap.
IbtFixture two_laps() {
  // Records are 6 s apart. Lap 1 runs from 0 s to 12 s (12000 ms) and lap 2 from 12 s to 24.5 s
  // (12500 ms). The recording ends during lap 3, which is counted but not valid, so 12000 ms is
  // the best lap time.
  IbtFixture fx;
  fx.layout().session_text = kSessionText;
  fx.add_channel("SessionTime", VarType::Double);
  fx.add_channel("Lap", VarType::Int);
  fx.add_channel("LapDistPct", VarType::Float);
  fx.add_channel("Speed", VarType::Float);
  fx.add_channel("Throttle", VarType::Float);
  fx.add_channel("Gear", VarType::Int);
  fx.add_channel("FuelLevel", VarType::Float);
  // A Bool channel set only on the second record. The document shows no braking zones despite it.
  fx.add_channel("BrakeABSactive", VarType::Bool);
  fx.add_record({{"SessionTime", 0.0},
                 {"Lap", 1},
                 {"LapDistPct", 0.1},
                 {"Speed", 10.0},
                 {"Throttle", 1.0},
                 {"Gear", 2},
                 {"FuelLevel", 5.0}});
  // LapDistPct 0.6 is the first sample at or past the 0.5 boundary, so lap 1's first sector is
  // 6000 ms. The final sector, from there to the last sample, is 0 ms and is still listed.
  fx.add_record({{"SessionTime", 6.0},
                 {"Lap", 1},
                 {"LapDistPct", 0.6},
                 {"Speed", 20.5},
                 {"Throttle", 0.5},
                 {"Gear", 3},
                 {"FuelLevel", 4.5},
                 {"BrakeABSactive", 1}});
  fx.add_record({{"SessionTime", 12.0},
                 {"Lap", 2},
                 {"LapDistPct", 0.05},
                 {"Speed", 30.0},
                 {"Gear", 4},
                 {"FuelLevel", 4.0}});
  // A negative speed and gear pass through to the sample row unchanged. Fuel rises from 4.0 to
  // 4.25 here, so lap 2's fuelUsed is 0. In the rows, lap distance and throttle are scaled by
  // 10000 and fuel by 10 (4.25 becomes 43), and "ts" counts milliseconds from the lap's first
  // record.
  fx.add_record({{"SessionTime", 18.0},
                 {"Lap", 2},
                 {"LapDistPct", 0.55},
                 {"Speed", -1.0},
                 {"Gear", -1},
                 {"FuelLevel", 4.25}});
  fx.add_record({{"SessionTime", 24.5}, {"Lap", 3}, {"LapDistPct", 0.02}, {"Speed", 5.0}});
  fx.add_record({{"SessionTime", 25.0}, {"Lap", 3}, {"LapDistPct", 0.1}, {"Speed", 5.0}});
  return fx;
}

// "{path}" is filled in by with_path. A lap line ends with a sector count only when the session
// text gives sectors; compare the outline test's lines.
const char* const kTwoLapsMessages =
    "Parsing IBT file: {path}\n"
    "Records: 6\n"
    "Track: Test Ring ()\n"
    "Car: Test Car\n"
    "Sectors: 2 boundaries at [0.0, 0.5]\n"
    "Detecting laps...\n"
    "Found 3 laps (2 valid)\n"
    "Extracting telemetry samples...\n"
    "  Lap 1: 12000ms (2 samples, 0 braking zones, 2 sectors)\n"
    "  Lap 2: 12500ms (2 samples, 0 braking zones, 2 sectors)\n";

// clang-format off
const char* const kTwoLapsDocument = R"({
  "laps": [
    {
      "braking_zones": [],
      "lap_number": 1,
      "lap_time_ms": 12000,
      "samples": [
        {
          "b": 0,
          "d": 1000,
          "fl": 24,
          "fu": 50,
          "g": 2,
          "la": 0,
          "lo": 0,
          "r": 0,
          "s": 10.0,
          "st": 0,
          "th": 10000,
          "ts": 0
        },
        {
          "b": 0,
          "d": 6000,
          "fl": 25,
          "fu": 45,
          "g": 3,
          "la": 0,
          "lo": 0,
          "r": 0,
          "s": 20.5,
          "st": 0,
          "th": 5000,
          "ts": 6000
        }
      ],
      "sector_times": [
        6000,
        0
      ],
      "summary": {
        "avgSpeed": 15.25,
        "endFuel": 4.5,
        "fuelUsed": 0.5,
        "maxBrake": 0.0,
        "maxLatG": 0.0,
        "maxLongG": 0.0,
        "maxRpm": 0.0,
        "maxSpeed": 20.5,
        "maxThrottle": 1.0,
        "sampleCount": 2,
        "startFuel": 5.0
      }
    },
    {
      "braking_zones": [],
      "lap_number": 2,
      "lap_time_ms": 12500,
      "samples": [
        {
          "b": 0,
          "d": 500,
          "fl": 24,
          "fu": 40,
          "g": 4,
          "la": 0,
          "lo": 0,
          "r": 0,
          "s": 30.0,
          "st": 0,
          "th": 0,
          "ts": 0
        },
        {
          "b": 0,
          "d": 5500,
          "fl": 24,
          "fu": 43,
          "g": -1,
          "la": 0,
          "lo": 0,
          "r": 0,
          "s": -1.0,
          "st": 0,
          "th": 0,
          "ts": 6000
        }
      ],
      "sector_times": [
        6000,
        0
      ],
      "summary": {
        "avgSpeed": 14.5,
        "endFuel": 4.25,
        "fuelUsed": 0.0,
        "maxBrake": 0.0,
        "maxLatG": 0.0,
        "maxLongG": 0.0,
        "maxRpm": 0.0,
        "maxSpeed": 30.0,
        "maxThrottle": 0.0,
        "sampleCount": 2,
        "startFuel": 4.0
      }
    }
  ],
  "session": {
    "air_temp_c": 21.5,
    "best_lap_time_ms": 12000,
    "car_id": 3,
    "car_name": "Test Car",
    "session_type": "Practice",
    "total_laps": 2,
    "track_config": null,
    "track_id": 7,
    "track_length_km": 1.25,
    "track_name": "Test Ring",
    "track_temp_c": 30.0
  }
})";
// clang-format on

std::string with_path(std::string text, const std::string& path) {
  // Only the first "{path}" is replaced. Text without the marker is returned unchanged.
  const std::string marker = "{path}";
  const auto at = text.find(marker);
  if (at != std::string::npos) text.replace(at, marker.size(), path);
  return text;
}

// The default run writes the document with a two-space indent and a closing line feed to standard
// output. Progress goes to standard error and ends with "Done!".
TEST(SesscanRun, TwoValidLapsWithSectors) {
  TempDir dir;
  const std::string rec = dir.file("two.ibt");
  two_laps().write(rec);
  const RunOutput r = sesscan({rec});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, std::string(kTwoLapsDocument) + "\n");
  EXPECT_EQ(r.err, with_path(kTwoLapsMessages, rec) + "Done!\n");
}

TEST(SesscanRun, OutputAndQuietCombinations) {
  TempDir dir;
  const std::string rec = dir.file("two.ibt");
  two_laps().write(rec);
  const std::string json = dir.file("out.json");

  // With --output, standard output stays empty and standard error names the file written.
  RunOutput r = sesscan({rec, "--output", json});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, with_path(kTwoLapsMessages, rec) + "Output written to: " + json + "\nDone!\n");
  EXPECT_EQ(read_file(json), kTwoLapsDocument);  // no line feed in the file

  // Removed so that the quiet run below must create the file again for the check to pass.
  std::filesystem::remove(json);
  r = sesscan({rec, "--quiet", "--output", json});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(read_file(json), kTwoLapsDocument);

  r = sesscan({rec, "--quiet"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, std::string(kTwoLapsDocument) + "\n");
  EXPECT_EQ(r.err, "");

  // --output given with no value after it leaves standard output as the target.
  r = sesscan({rec, "--quiet", "--output"});  // --output last: standard output
  EXPECT_EQ(r.out, std::string(kTwoLapsDocument) + "\n");
}

TEST(SesscanRun, UsageAndErrorLines) {
  TempDir dir;
  const std::string rec = dir.file("two.ibt");
  two_laps().write(rec);
  // A copy cut short at a fixed byte count. As the case below says, the cut falls inside the
  // session text, so reading hits end of file.
  two_laps().write(dir.file("cut.ibt"), 144 + 8 * 144 + 100);

  struct Case {
    const char* desc;
    std::vector<std::string> args;
    std::string err;
  };
  // Errors are printed as "Error: " followed by the error's kind and message.
  const std::string eof =
      "Error: Error { kind: UnexpectedEof, message: \"failed to fill whole buffer\" }\n";
  // Usage is printed only when there is no argument at all. An option in the first place is taken
  // as the recording path and reported as a missing file.
  const Case cases[] = {
      {"no arguments",
       {},
       "Usage: sesscan <path_to_ibt_file> [--output <file.json>]\n\nOptions:\n"
       "  --output <file>  Write JSON output to file instead of stdout\n"
       "  --quiet          Suppress progress messages\n"},
      {"an option in the place of the path",
       {"--quiet", rec},
       "Error: " +
           os_error_text("Os { code: 2, kind: NotFound, message: \"No such file or directory\" }",
                         testing_support::kWindowsFileNotFound) +
           "\n"},
      {"cut inside the session text", {dir.file("cut.ibt"), "--quiet"}, eof},
      {"output folder missing",
       {rec, "--quiet", "--output", dir.file("none/out.json")},
       "Error: " +
           os_error_text("Os { code: 2, kind: NotFound, message: \"No such file or directory\" }",
                         testing_support::kWindowsPathNotFound) +
           "\n"},
      // The whole document fits the write buffer: its one write is the final flush.
      {"output to a full device",
       {rec, "--quiet", "--output", "/dev/full"},
       "Error: Os { code: 28, kind: StorageFull, message: \"No space left on device\" }\n"},
      {"output is the recording",
       {rec, "--quiet", "--output", dir.path() + "/./two.ibt"},
       "Error: Error { kind: InvalidInput, message: \"output file is the input recording\" }\n"},
  };
  // Snapshot of the recording, so the last check shows that no case wrote over it. That includes
  // the case that names the same file through "./".
  const std::string before = read_file(rec);
  for (const Case& c : cases) {
    // Windows has no device that is always full.
    if (c.args.size() > 3 && c.args[3] == "/dev/full" && !testing_support::posix_system()) continue;
    // Every error case exits with 1 and writes nothing to standard output.
    const RunOutput r = sesscan(c.args);
    EXPECT_EQ(r.status, 1) << c.desc;
    EXPECT_EQ(r.out, "") << c.desc;
    EXPECT_EQ(r.err, c.err) << c.desc;
  }
  EXPECT_EQ(read_file(rec), before);  // the recording is untouched
}

// No records and only a Lap channel. The session values default to empty strings and zeros,
// best_lap_time_ms is null, and the progress has no Sectors line and the document no
// track_outline.
TEST(SesscanRun, RecordingWithoutValidLaps) {
  TempDir dir;
  IbtFixture fx;
  fx.add_channel("Lap", VarType::Int);
  fx.layout().record_count = 0;
  fx.write(dir.file("empty.ibt"));
  const RunOutput r = sesscan({dir.file("empty.ibt")});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err,
            "Parsing IBT file: " + dir.file("empty.ibt") +
                "\nRecords: 0\nTrack:  ()\nCar: \nDetecting laps...\nFound 0 laps (0 valid)\n"
                "Extracting telemetry samples...\nDone!\n");
  EXPECT_EQ(r.out,
            "{\n  \"laps\": [],\n  \"session\": {\n    \"air_temp_c\": 0.0,\n    "
            "\"best_lap_time_ms\": null,\n"
            "    \"car_id\": 0,\n    \"car_name\": \"\",\n    \"session_type\": \"\",\n    "
            "\"total_laps\": 0,\n"
            "    \"track_config\": null,\n    \"track_id\": 0,\n    \"track_length_km\": 0.0,\n"
            "    \"track_name\": \"\",\n    \"track_temp_c\": 0.0\n  }\n}\n");
}

/// A standard output that refuses every write.
class ClosedSink : public ibt::TextSink {
 public:
  // Error code 32 is the broken-pipe error the test below expects.
  ibt::Result<void> write(std::string_view) override { return ibt::Failure(ibt::os_error(32)); }
};

TEST(SesscanRun, StandardOutputThatCannotBeWritten) {
  TempDir dir;
  two_laps().write(dir.file("two.ibt"));
  ClosedSink out;
  ibt::StringSink err;
  const std::vector<std::string> args = {"sesscan", dir.file("two.ibt"), "--quiet"};
  // A failed write to standard output still ends with status 1, and the error goes to the error
  // sink.
  EXPECT_EQ(sesscan::run(args, ibt::Console{out, err}), 1);
  // The same code on Windows, where the system words it differently.
  EXPECT_EQ(
      err.text(),
      "Error: " +
          os_error_text("Os { code: 32, kind: Uncategorized, message: \"Broken pipe\" }", 32) +
          "\n");
}

// ---- The track outline --------------------------------------------------------------------

/// One lap of an outline recording (numbered by its place in the recording): records 0.1 s apart,
/// the lap distance rising from 0, and the values of its j-th record.
struct OutlineLap {
  // The number of records in the lap, which is also the divisor for its lap distance.
  int records;
  // Captureless lambdas convert to these plain function pointers, which lets the lap tables below
  // be constants.
  double (*speed)(int j);
  double (*yaw_rate)(int j);
  double (*yaw)(int j);
};

/// Laps of 140 and 120 records (14 s and 12 s), then two records of a third lap. The second lap
/// is the best; tests/sesscan/track_outline_expected.py computes its outline from the same values
/// (written into tests/sesscan/expected/track_outline.txt).
const OutlineLap kSlowLap{140, [](int j) { return 30.0 + (j % 7); }, [](int) { return 0.2; },
                          [](int) { return 0.1; }};
// Twenty records fewer than kSlowLap, so at 0.1 s per record it is the faster lap.
const OutlineLap kBestLap{120, [](int j) { return 40.0 + (j % 7) * 0.5; },
                          [](int j) { return 1.2 + 0.1 * (j % 5); },
                          [](int j) { return -0.25 + 0.001 * j; }};

// SessionTime keeps rising across laps, while LapDistPct restarts at 0 for each lap and stays
// below 1.
IbtFixture outline_recording(std::initializer_list<OutlineLap> laps) {
  IbtFixture fx;
  fx.layout().session_text =
      "WeekendInfo:\n TrackDisplayName: Outline Ring\n TrackConfigName: Oval\n TrackID: 7\n";
  fx.add_channel("SessionTime", VarType::Double);
  fx.add_channel("Lap", VarType::Int);
  fx.add_channel("LapDistPct", VarType::Float);
  fx.add_channel("Speed", VarType::Float);
  fx.add_channel("YawRate", VarType::Float);
  fx.add_channel("Yaw", VarType::Float);
  // k is never reset between laps, so each record's time is its place in the whole recording
  // divided by 10.
  int k = 0;       // record index
  int number = 1;  // the laps are numbered from 1 in their order
  for (const OutlineLap& lap : laps) {
    for (int j = 0; j < lap.records; ++j, ++k) {
      fx.add_record({{"SessionTime", k / 10.0},
                     {"Lap", number},
                     {"LapDistPct", j / static_cast<double>(lap.records)},
                     {"Speed", lap.speed(j)},
                     {"YawRate", lap.yaw_rate(j)},
                     {"Yaw", lap.yaw(j)}});
    }
    ++number;
  }
  // Starts one more lap, so the last listed lap gets an end. These records carry no Speed, YawRate
  // or Yaw.
  for (int j = 0; j < 2; ++j, ++k) {  // closes the last lap
    fx.add_record({{"SessionTime", k / 10.0}, {"Lap", number}, {"LapDistPct", j * 0.01}});
  }
  return fx;
}

// Expected files are found next to this source file, whatever the working directory of the run.
const std::filesystem::path kTestsDir = std::filesystem::path(__FILE__).parent_path();

/// The document's last member, "track_outline", to the end of standard output.
std::string outline_text(const std::string& out) {
  // The search includes the line feed and the two-space indent. substr(at + 1) keeps the indent
  // and everything up to the end of output, including the closing brace and line feed.
  const std::size_t at = out.find("\n  \"track_outline\": ");
  return at == std::string::npos ? std::string() : out.substr(at + 1);
}

// 140 and 120 records 0.1 s apart give 14000 ms and 12000 ms. The outline comes from the 12000 ms
// lap and has one point per record, 120 in all.
TEST(SesscanRun, BestLapDrawsTheTrackOutline) {
  TempDir dir;
  const std::string rec = dir.file("outline.ibt");
  outline_recording({kSlowLap, kBestLap}).write(rec);
  const RunOutput r = sesscan({rec});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "Parsing IBT file: " + rec +
                       "\nRecords: 262\nTrack: Outline Ring (Oval)\nCar: \nDetecting laps...\n"
                       "Found 3 laps (2 valid)\nExtracting telemetry samples...\n"
                       "  Lap 1: 14000ms (140 samples, 0 braking zones)\n"
                       "  Lap 2: 12000ms (120 samples, 0 braking zones)\n"
                       "Track outline generated: 120 points\nDone!\n");
  EXPECT_EQ(outline_text(r.out),
            read_file((kTestsDir / "expected" / "track_outline.txt").string()));
  EXPECT_NE(r.out.find("\"best_lap_time_ms\": 12000,"), std::string::npos);
}

TEST(SesscanRun, TiedBestLapsTakeTheOutlineOfTheFirst) {
  // Two laps of 12 s with different paths; each alone gives its own outline.
  const OutlineLap& first = kBestLap;
  // Also 120 records, so both laps take 12 s and tie. The negative yaw rate gives this lap a
  // different path.
  const OutlineLap second{120, kSlowLap.speed, [](int j) { return -0.9 - 0.05 * (j % 3); },
                          kSlowLap.yaw};
  TempDir dir;
  const auto outline_of = [&](std::initializer_list<OutlineLap> laps) {
    outline_recording(laps).write(dir.file("laps.ibt"));
    const RunOutput r = sesscan({dir.file("laps.ibt"), "--quiet"});
    EXPECT_EQ(r.status, 0);
    return outline_text(r.out);
  };
  const std::string first_alone = outline_of({first});
  const std::string second_alone = outline_of({second});
  ASSERT_NE(first_alone, "");
  ASSERT_NE(first_alone, second_alone);
  // When lap times tie, the earlier lap gives the outline, whichever of the two it is.
  EXPECT_EQ(outline_of({first, second}), first_alone);
  EXPECT_EQ(outline_of({second, first}), second_alone);
}

// ---- Output files -----------------------------------------------------------------------------

TEST(SesscanRun, FullDeviceWhileStreamingTakesTheStreamedForm) {
  // GTEST_SKIP ends the test here on a system without /dev/full.
  if (!testing_support::posix_system()) GTEST_SKIP() << "Windows has no device that is always full";
  TempDir dir;
  const std::string rec = dir.file("outline.ibt");
  outline_recording({kSlowLap, kBestLap}).write(rec);
  // The document is larger than 8192 bytes, so writes fail while it is still being streamed rather
  // than at the final flush. That failure is reported in a different form, with a line and column.
  ASSERT_GT(sesscan({rec, "--quiet"}).out.size(), 8192u);
  const RunOutput r = sesscan({rec, "--quiet", "--output", "/dev/full"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "Error: Error(\"No space left on device (os error 28)\", line: 0, column: 0)\n");
}

/// An output file kept in memory whose close can be made to fail.
class MemoryOutput final : public ibt::OutputFile {
 public:
  // Holds references to the caller's string and counter, which must outlive this object.
  MemoryOutput(std::string& text, int& closes, int close_error)
      : text_(text), closes_(closes), close_error_(close_error) {}
  ibt::Result<void> write(std::string_view text) override {
    text_.append(text);
    return {};
  }
  // Counts every close, including one that fails. A nonzero close_error turns the close into that
  // OS error.
  ibt::Result<void> close() override {
    ++closes_;
    if (close_error_ != 0) return ibt::Failure(ibt::os_error(close_error_));
    return {};
  }

 private:
  std::string& text_;
  int& closes_;
  int close_error_;
};

/// Files of a run in memory: the recording's bytes whatever the path, and one output file.
struct MemoryFiles {
  // close_error_code 0 means closes succeed.
  explicit MemoryFiles(std::string bytes, int close_error_code = 0)
      : recording(std::move(bytes)), close_error(close_error_code) {}
  std::string recording;
  int close_error = 0;
  std::string output_path;
  std::string output;
  int closes = 0;

  // The lambdas capture this, so the MemoryFiles must outlive the run that uses the FileAccess.
  // open_input ignores the path it is given and always serves the same bytes.
  ibt::FileAccess access() {
    ibt::FileAccess files;
    files.open_input = [this](const std::string&) -> ibt::Result<std::unique_ptr<ibt::ByteInput>> {
      return testing_support::memory_input(recording);
    };
    files.create_output =
        [this](const std::string& path) -> ibt::Result<std::unique_ptr<ibt::OutputFile>> {
      // The path is recorded so a test can check which name the run asked for.
      output_path = path;
      return std::unique_ptr<ibt::OutputFile>(
          std::make_unique<MemoryOutput>(output, closes, close_error));
    };
    return files;
  }
};

// Same argument handling as sesscan, but through run_with, so the run reads and writes only in
// memory.
RunOutput sesscan_in_memory(MemoryFiles& files, std::vector<std::string> args) {
  args.insert(args.begin(), "sesscan");
  return testing_support::run_captured(
      [&files](std::span<const std::string> a, const ibt::Console& console) {
        return sesscan::run_with(a, console, files.access());
      },
      std::move(args));
}

TEST(SesscanRun, FailedCloseOfTheOutputFileEndsTheRun) {
  TempDir dir;
  const std::string rec = dir.file("two.ibt");
  two_laps().write(rec);
  // EIO makes the output file's close fail after every write has succeeded.
  MemoryFiles files(read_file(rec), EIO);
  const RunOutput r = sesscan_in_memory(files, {rec, "--output", "out.json"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  // The progress lines are followed directly by the error, with no "Output written to" line,
  // because the failed close ends the run.
  EXPECT_EQ(r.err,
            with_path(kTwoLapsMessages, rec) + "Error: " +
                os_error_text(
                    "Os { code: 5, kind: Uncategorized, message: \"Input/output error\" }", EIO) +
                "\n");
  EXPECT_EQ(files.output_path, "out.json");
  EXPECT_EQ(files.output, kTwoLapsDocument);  // every write before the close was taken
  EXPECT_EQ(files.closes, 1);
}

TEST(SesscanRun, RecordingInMemoryGivesTheBytesOfTheFileRun) {
  TempDir dir;
  const std::string rec = dir.file("rec.ibt");
  const std::string json = dir.file("out.json");
  // Both recordings are run with and without --output, through real files and through memory. Each
  // pair must match byte for byte.
  for (const IbtFixture& fx : {two_laps(), outline_recording({kSlowLap, kBestLap})}) {
    fx.write(rec);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{rec}, std::vector<std::string>{rec, "--output", json}}) {
      // Cleared first, so output left by an earlier iteration cannot match the in-memory result.
      std::filesystem::remove(json);
      const RunOutput from_file = sesscan(args);
      MemoryFiles files(fx.bytes());
      const RunOutput in_memory = sesscan_in_memory(files, args);
      EXPECT_EQ(in_memory.status, 0);
      EXPECT_EQ(in_memory.status, from_file.status);
      EXPECT_EQ(in_memory.out, from_file.out);
      EXPECT_EQ(in_memory.err, from_file.err);
      EXPECT_EQ(files.output, read_file(json));
      // The output file is closed once when --output is given, and never opened when it is not.
      EXPECT_EQ(files.closes, args.size() > 1 ? 1 : 0);
    }
  }
}

}  // namespace
