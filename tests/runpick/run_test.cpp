// SPDX-License-Identifier: MIT
#include "runpick/run.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <numbers>
#include <string>
#include <vector>

#include "ibt/error.h"
#include "ibt/error_text.h"
#include "support/test_support.h"

namespace {

using testing_support::IbtFixture;
using testing_support::RunOutput;
using testing_support::TempDir;
using testing_support::VarType;

// Forwards the argument vector, program name first, to runpick::run through run_captured, which
// returns the exit status together with everything written to standard output and standard error.
RunOutput run_runpick(std::vector<std::string> args) {
  return testing_support::run_captured(runpick::run, std::move(args));
}

/// Every channel runpick reads. Lap 1 has three records 0.5 s apart: braking, throttle and
/// coasting, GPS on the first two only; lap 2 begins at 20 s and is still running at the end.
IbtFixture gps_fixture() {
  IbtFixture f;
  f.add_channel("SessionTime", VarType::Double);
  f.add_channel("Lap", VarType::Int);
  f.add_channel("LapDistPct", VarType::Float);
  f.add_channel("Brake", VarType::Float);
  f.add_channel("Throttle", VarType::Float);
  f.add_channel("Speed", VarType::Float);
  f.add_channel("Gear", VarType::Int);
  f.add_channel("RPM", VarType::Float);
  f.add_channel("SteeringWheelAngle", VarType::Float);
  f.add_channel("LatAccel", VarType::Float);
  f.add_channel("LongAccel", VarType::Float);
  f.add_channel("Yaw", VarType::Float);
  f.add_channel("YawRate", VarType::Float);
  f.add_channel("Lat", VarType::Double);
  f.add_channel("Lon", VarType::Double);
  // The expected output shows the scaling: Brake 0.2 becomes b 200, Throttle 1.0 becomes th 1000,
  // SteeringWheelAngle -0.5 becomes st -50 and LapDistPct 0.5 becomes d 5000. LatAccel 9.81
  // becomes la 981 and maxLatG 1.0, LongAccel -19.62 becomes lo -1962 and maxLongG 2.0, and Lat
  // 52.0786 becomes lt 5207860. Gear 258 is written as 2, and RPM 40000 is written as r 32767
  // while maxRpm keeps 40000.
  f.add_record({{"SessionTime", 0.0},
                {"Lap", 1},
                {"LapDistPct", 0.5},
                {"Speed", 60.0},
                {"Brake", 0.2},
                {"Throttle", 1.0},
                {"Gear", 258},
                {"RPM", 40000.0},
                {"SteeringWheelAngle", -0.5},
                {"LatAccel", 9.81},
                {"LongAccel", -19.62},
                {"Lat", 52.0786},
                {"Lon", 7.5}});
  // Brake 0.05 is written as b 50, and Gear -1 passes through unchanged. The expected summary
  // counts this record as throttle, not braking, so brakePct, throttlePct and coastPct each count
  // one record of three (33).
  f.add_record({{"SessionTime", 0.5},
                {"Lap", 1},
                {"LapDistPct", 0.6},
                {"Speed", 60.0},
                {"Brake", 0.05},
                {"Throttle", 0.5},
                {"Gear", -1},
                {"RPM", 7000.0},
                {"Lat", 52.0787},
                {"Lon", 7.4}});
  // This record has Lon but no Lat, and its expected sample carries neither lt nor ln.
  f.add_record(
      {{"SessionTime", 1.0}, {"Lap", 1}, {"LapDistPct", 0.7}, {"Speed", 60.0}, {"Lon", 7.5}});
  // Only the Lap value changes here, so this record closes lap 1: lapTimeMs is its 20.0 s minus
  // the first record's 0.0 s, and the record is not among the three samples.
  f.add_record({{"SessionTime", 20.0}, {"Lap", 2}, {"LapDistPct", 0.8}, {"Speed", 60.0}});
  return f;
}

/// No GPS channels. Lap 2 runs from the session start to 150 s, lap 3 from 150 s to 170 s with
/// three records at the given speed and heading. SessionTime holds 8-byte doubles but its header
/// declares a float: runpick reads the eight bytes whatever the declared type.
IbtFixture plain_fixture(double speed, double yaw) {
  IbtFixture f;
  f.add_channel("SessionTime", VarType::Double);
  f.add_channel("Lap", VarType::Int);
  f.add_channel("LapDistPct", VarType::Float);
  f.add_channel("Speed", VarType::Float);
  f.add_channel("Yaw", VarType::Float);
  // Lap 2 is listed as 150.000 s even though its only record is at 100 s.
  f.add_record({{"SessionTime", 100.0}, {"Lap", 2}, {"LapDistPct", 0.5}});
  for (double t : {150.0, 150.5, 151.0}) {
    f.add_record(
        {{"SessionTime", t}, {"Lap", 3}, {"LapDistPct", 0.5}, {"Speed", speed}, {"Yaw", yaw}});
  }
  f.add_record({{"SessionTime", 170.0}, {"Lap", 4}, {"LapDistPct", 0.5}});
  // channels[0] is SessionTime, the first channel added; only its declared type changes, and the
  // stored doubles stay as they are.
  f.layout().channels[0].type = VarType::Float;
  return f;
}

TEST(RunpickRun, LapWithGps) {
  TempDir dir;
  gps_fixture().write(dir.file("lap.ibt"));
  // The fourth argument has no effect on the result; only the path and the lap number are used.
  const RunOutput r = run_runpick({"runpick", dir.file("lap.ibt"), "1", "ignored"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err,
            "Extracting Lap 1: 20000ms (3 samples)\n"
            "Dead reckoning: track size 2.0m x 0.0m\n"
            "GPS bounds: lat 52.078600 to 52.078700, lon 7.400000 to 7.500000\n");
  // With Yaw absent the heading is 0, so only x grows. Each record advances Speed/60 m, matching
  // sampleRateHz 60 rather than the 0.5 s between records: 1 m per record and 2.0 m across three
  // records, with x reading 0, 50 and 100.
  EXPECT_EQ(
      r.out,
      R"({"brakingZones":[],"coordinateSystem":"gps",)"
      R"("gpsBounds":{"maxLat":52.0787,"maxLon":7.5,"minLat":52.0786,"minLon":7.4},)"
      R"("isValid":true,"lapNumber":1,"lapTimeMs":20000,"sampleCount":3,"sampleRateHz":60,)"
      R"("summary":{"avgSpeed":60.0,"brakePct":33,"coastPct":33,"maxLatG":1.0,"maxLongG":2.0,)"
      R"("maxRpm":40000,"maxSpeed":60.0,"throttlePct":33},"telemetrySamples":[)"
      R"({"b":200,"d":5000,"g":2,"la":981,"ln":750000,"lo":-1962,"lt":5207860,"r":32767,)"
      R"("s":60.0,"st":-50,"th":1000,"ts":0,"x":0,"y":0,"yr":0},)"
      R"({"b":50,"d":6000,"g":-1,"la":0,"ln":740000,"lo":0,"lt":5207870,"r":7000,)"
      R"("s":60.0,"st":0,"th":500,"ts":500,"x":50,"y":0,"yr":0},)"
      R"({"b":0,"d":7000,"g":0,"la":0,"lo":0,"r":0,"s":60.0,"st":0,"th":0,"ts":1000,)"
      R"("x":100,"y":0,"yr":0}]})"
      "\n");
}

TEST(RunpickRun, LapWithoutGpsCountsTimeFromTheLapStart) {
  TempDir dir;
  // Heading north: the path runs along y, x stays 0.
  plain_fixture(60.0, std::numbers::pi / 2).write(dir.file("lap.ibt"));
  // The leading plus sign is accepted. The ts values count from the first lap-3 record at 150 s,
  // giving 0, 500 and 1000, and lapTimeMs is 170 s minus 150 s.
  const RunOutput r = run_runpick({"runpick", dir.file("lap.ibt"), "+3"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err,
            "Extracting Lap 3: 20000ms (3 samples)\n"
            "Dead reckoning: track size 0.0m x 2.0m\n");
  EXPECT_EQ(
      r.out,
      R"({"brakingZones":[],"coordinateSystem":"normalized","isValid":true,"lapNumber":3,)"
      R"("lapTimeMs":20000,"sampleCount":3,"sampleRateHz":60,)"
      R"("summary":{"avgSpeed":60.0,"brakePct":0,"coastPct":100,"maxLatG":0.0,"maxLongG":0.0,)"
      R"("maxRpm":0,"maxSpeed":60.0,"throttlePct":0},"telemetrySamples":[)"
      R"({"b":0,"d":5000,"g":0,"la":0,"lo":0,"r":0,"s":60.0,"st":0,"th":0,"ts":0,"x":0,"y":0,"yr":0},)"
      R"({"b":0,"d":5000,"g":0,"la":0,"lo":0,"r":0,"s":60.0,"st":0,"th":0,"ts":500,"x":0,"y":50,"yr":0},)"
      R"({"b":0,"d":5000,"g":0,"la":0,"lo":0,"r":0,"s":60.0,"st":0,"th":0,"ts":1000,"x":0,"y":100,"yr":0}]})"
      "\n");
}

TEST(RunpickRun, LapTooSmallToScaleHasNoPositions) {
  TempDir dir;
  plain_fixture(30.0, 0.0).write(dir.file("lap.ibt"));  // 0.5 m per record: a box of exactly 1 m
  const RunOutput r = run_runpick({"runpick", dir.file("lap.ibt"), "3"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err,
            "Extracting Lap 3: 20000ms (3 samples)\n"
            "Warning: Could not calculate dead reckoning positions (scale too small)\n");
  // Without a usable scale the samples lose x and y, but every other member and the summary are
  // still written and the exit status stays 0.
  EXPECT_EQ(
      r.out,
      R"({"brakingZones":[],"coordinateSystem":"normalized","isValid":true,"lapNumber":3,)"
      R"("lapTimeMs":20000,"sampleCount":3,"sampleRateHz":60,)"
      R"("summary":{"avgSpeed":30.0,"brakePct":0,"coastPct":100,"maxLatG":0.0,"maxLongG":0.0,)"
      R"("maxRpm":0,"maxSpeed":30.0,"throttlePct":0},"telemetrySamples":[)"
      R"({"b":0,"d":5000,"g":0,"la":0,"lo":0,"r":0,"s":30.0,"st":0,"th":0,"ts":0,"yr":0},)"
      R"({"b":0,"d":5000,"g":0,"la":0,"lo":0,"r":0,"s":30.0,"st":0,"th":0,"ts":500,"yr":0},)"
      R"({"b":0,"d":5000,"g":0,"la":0,"lo":0,"r":0,"s":30.0,"st":0,"th":0,"ts":1000,"yr":0}]})"
      "\n");
}

TEST(RunpickRun, LapNotFoundListsTheValidLaps) {
  TempDir dir;
  plain_fixture(60.0, 0.0).write(dir.file("lap.ibt"));
  // The listing gives each completed lap's time to three decimals and is the same for every
  // rejected request, including a negative one.
  const char* listing =
      "  Lap 2: 150.000s\n"
      "  Lap 3: 20.000s\n";
  // Lap 4 is still running when the recording ends: it can be neither extracted nor listed.
  for (const char* requested : {"9", "4", "-1"}) {
    const RunOutput r = run_runpick({"runpick", dir.file("lap.ibt"), requested});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "Lap " + std::string(requested) + " not found or invalid. Available laps:\n" +
                         listing);
  }
}

TEST(RunpickRun, CommandLineAndFileErrors) {
  TempDir dir;
  const IbtFixture good = gps_fixture();
  // Dropping the final byte leaves the last record incomplete, and the read fails with
  // UnexpectedEof rather than producing output.
  good.write(dir.file("cut-in-records.ibt"), good.bytes().size() - 1);
  // Keeps only the first 130 bytes, which ends the file inside the disk header, as its name says.
  good.write(dir.file("cut-in-disk-header.ibt"), 130);
  IbtFixture wide = gps_fixture();
  // Index 5 is Speed, the sixth channel added. Two bytes before the record end, its 4-byte float
  // overruns the record, and the error message names the record length.
  wide.layout().channels[5].offset = wide.layout().record_length - 2;  // Speed
  wide.write(dir.file("speed-outside.ibt"));
  const std::string record_length = std::to_string(wide.layout().record_length);
  const std::string missing = dir.file("missing.ibt");

  // The usage text echoes args[0] as given. The two overflow cases are one past each end of the
  // 32-bit signed range.
  const struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"./runpick"}, "Usage: ./runpick <path_to_ibt_file> <lap_number>\n"},
      {{"runpick", missing}, "Usage: runpick <path_to_ibt_file> <lap_number>\n"},
      // The lap number is parsed before the recording is opened.
      {{"runpick", missing, "12x"}, "Error: ParseIntError { kind: InvalidDigit }\n"},
      {{"runpick", missing, ""}, "Error: ParseIntError { kind: Empty }\n"},
      {{"runpick", missing, "2147483648"}, "Error: ParseIntError { kind: PosOverflow }\n"},
      {{"runpick", missing, "-2147483649"}, "Error: ParseIntError { kind: NegOverflow }\n"},
      {{"runpick", missing, "1"},
       "Error: " +
           testing_support::os_error_text(
               "Os { code: 2, kind: NotFound, message: \"No such file or directory\" }",
               testing_support::kWindowsFileNotFound) +
           "\n"},
      {{"runpick", dir.file("cut-in-records.ibt"), "1"},
       "Error: Error { kind: UnexpectedEof, message: \"failed to fill whole buffer\" }\n"},
      {{"runpick", dir.file("cut-in-disk-header.ibt"), "1"},
       "Error: Error { kind: UnexpectedEof, message: \"failed to fill whole buffer\" }\n"},
      {{"runpick", dir.file("speed-outside.ibt"), "1"},
       "Error: Error { kind: InvalidData, message: \"channel Speed does not fit in a record of " +
           record_length + " bytes\" }\n"},
  };
  for (const auto& c : cases) {
    // Labels each failure with the last argument, which tells the cases apart.
    SCOPED_TRACE(c.args.back());
    const RunOutput r = run_runpick(c.args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err);
  }
}

/// Standard output that refuses every write, as a closed pipe does.
class ClosedOutput : public ibt::TextSink {
 public:
  // Fails every write with EPIPE, so writing the JSON to standard output cannot succeed.
  ibt::Result<void> write(std::string_view) override { return ibt::Failure(ibt::os_error(EPIPE)); }
};

TEST(RunpickRun, ClosedStandardOutputIsAnError) {
  TempDir dir;
  gps_fixture().write(dir.file("lap.ibt"));
  ClosedOutput out;
  ibt::StringSink err;
  const std::vector<std::string> args = {"runpick", dir.file("lap.ibt"), "1"};
  // The lap is extracted successfully, yet the failed write to standard output makes the exit
  // status 1.
  EXPECT_EQ(runpick::run(args, ibt::Console{out, err}), 1);
  const std::string last_line = "Error: " + ibt::describe(ibt::os_error(EPIPE)) + "\n";
  // Guards the substr below, which would throw if err were shorter than the expected line.
  ASSERT_GE(err.text().size(), last_line.size());
  EXPECT_EQ(err.text().substr(err.text().size() - last_line.size()), last_line);
  // The progress lines reach err before the output fails, so err begins with them and ends with
  // the error line.
  EXPECT_EQ(err.text().find("Extracting Lap 1"), 0u);
}

}  // namespace
