// SPDX-License-Identifier: MIT
// The recording generator, run as a user runs it; its recordings read back with the project's
// own reader.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include "ibt/ibt_file.h"
#include "ibt/lap_spans.h"
#include "ibt/session_info.h"
#include "support/test_support.h"

namespace {

using namespace ibt;
using testing_support::kWithSessionText;
using testing_support::read_file;
using testing_support::TempDir;

/// The ibtgen binary: build/<preset>/tools/ibtgen, beside the tests' build/<preset>/tests.
std::string generator_path() {
  // Candidates are tried in order: the IBT_BIN_DIR environment variable first, then the directory
  // of the running test binary read from /proc/self/exe. The first executable candidate wins, and
  // an empty string means none was found.
  std::vector<std::filesystem::path> candidates;
  if (const char* bin = std::getenv("IBT_BIN_DIR"))
    candidates.push_back(std::filesystem::path(bin) / "../tools/ibtgen");
  std::error_code ec;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  // The error_code overload of read_symlink reports a failure instead of throwing, so a host
  // without /proc just loses this candidate.
  if (!ec) candidates.push_back(self.parent_path() / "../tools/ibtgen");
  for (const auto& p : candidates) {
    if (::access(p.c_str(), X_OK) == 0) return p.lexically_normal().string();
  }
  return {};
}

// status stays -1 when the generator did not exit normally, for example when a signal ended it.
// err holds everything the generator wrote to stderr.
struct Outcome {
  int status = -1;
  std::string err;
};

Outcome generate(const TempDir& dir, const std::string& args) {
  const std::string err_path = dir.file("stderr.txt");
  // The shell runs this line, so args are split at spaces and the paths passed in must contain
  // none. stderr goes to a file in dir, which is read back afterwards; generator_path is looked up
  // again on every call.
  const int raw = std::system((generator_path() + " " + args + " 2>" + err_path).c_str());
  // WEXITSTATUS is read only when WIFEXITED says the process exited on its own.
  return Outcome{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, read_file(err_path)};
}

// Placed first in each test, so that without the binary the test is skipped rather than failed.
#define REQUIRE_GENERATOR() \
  if (generator_path().empty()) GTEST_SKIP() << "ibtgen is not built (target ibtgen)"

/// The values the checks below need, one entry per record.
struct Trace {
  // All fields are parallel vectors, indexed by record number.
  std::vector<double> time;
  std::vector<int> lap;
  std::vector<float> pct, speed, yaw, yaw_rate, brake;
};

Trace read_trace(IbtFile& f) {
  // A channel that cannot be resolved or is absent records a failure naming it, then falls back to
  // a default ChannelHandle so the remaining channels are still read.
  auto h = [&](const char* name, ChannelRead read) {
    auto r = resolve_channel(f, name, read);
    EXPECT_TRUE(r && r->present()) << name;
    return r ? *r : ChannelHandle{};
  };
  const ChannelHandle t = h("SessionTime", ChannelRead::F64), lap = h("Lap", ChannelRead::I32),
                      pct = h("LapDistPct", ChannelRead::F32), speed = h("Speed", ChannelRead::F32),
                      yaw = h("Yaw", ChannelRead::F32), rate = h("YawRate", ChannelRead::F32),
                      brake = h("Brake", ChannelRead::F32);
  Trace tr;
  const auto count = static_cast<std::uint64_t>(f.record_count);
  auto records = ibt::RecordStream::open(f, 0, count);
  EXPECT_TRUE(records);
  // The loop stops early if the stream failed to open or next() runs out, so the vectors can be
  // shorter than record_count; the first test asserts the size.
  for (std::uint64_t i = 0; records && i < count; ++i) {
    auto next = records->next();
    if (!next) break;
    const ibt::RecordBytes record = *next;
    tr.time.push_back(read_f64(record, t));
    tr.lap.push_back(read_i32(record, lap));
    tr.pct.push_back(read_f32(record, pct));
    tr.speed.push_back(read_f32(record, speed));
    tr.yaw.push_back(read_f32(record, yaw));
    tr.yaw_rate.push_back(read_f32(record, rate));
    tr.brake.push_back(read_f32(record, brake));
  }
  return tr;
}

// Equal options give identical bytes and a different seed changes them, so output depends only on
// the options. 0.75 minutes at the 60 records per second implied by 2700 records is 0.75 × 60 ×
// 60. SessionTime starts at --offset 700 and rises by 1/60 per record.
TEST(Ibtgen, SameOptionsGiveTheSameBytesAndTheDurationFixesTheRecordCount) {
  REQUIRE_GENERATOR();
  TempDir dir;
  ASSERT_EQ(generate(dir, "--minutes 0.75 --gps --seed 11 --offset 700 --out " + dir.file("a.ibt"))
                .status,
            0);
  ASSERT_EQ(generate(dir, "--minutes 0.75 --gps --seed 11 --offset 700 --out " + dir.file("b.ibt"))
                .status,
            0);
  ASSERT_EQ(generate(dir, "--minutes 0.75 --gps --seed 12 --offset 700 --out " + dir.file("c.ibt"))
                .status,
            0);
  const std::string a = read_file(dir.file("a.ibt"));
  EXPECT_EQ(a, read_file(dir.file("b.ibt")));
  EXPECT_NE(a, read_file(dir.file("c.ibt")));

  auto f = open_ibt_file(dir.file("a.ibt"), kWithSessionText);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->record_count, 2700);
  const Trace tr = read_trace(*f);
  ASSERT_EQ(tr.time.size(), 2700u);
  EXPECT_EQ(tr.time.front(), 700.0);
  EXPECT_NEAR(tr.time.back(), 700.0 + 2699.0 / 60.0, 1e-9);
}

TEST(Ibtgen, HeaderChannelsAndSessionTextDescribeTheFile) {
  REQUIRE_GENERATOR();
  TempDir dir;
  const std::string path = dir.file("r.ibt");
  const Outcome run = generate(dir, "--laps 1 --in-lap --gps --sectors 4 --seed 3 --out " + path);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("records"), std::string::npos) << "one-line summary on stderr";

  auto f = open_ibt_file(path, kWithSessionText);
  ASSERT_TRUE(f);
  // data_offset plus record_count times record_length equals the file size, so nothing follows the
  // last record.
  EXPECT_EQ(f->data_offset + static_cast<std::int64_t>(f->record_count) * f->record_length,
            static_cast<std::int64_t>(std::filesystem::file_size(path)));
  EXPECT_GE(f->record_length, 1024);
  EXPECT_LE(f->record_length, 1536);
  EXPECT_GE(f->channels.size(), 200u);
  const std::vector<std::pair<const char*, VarType>> typed = {
      {"SessionTime", VarType::Double}, {"Lap", VarType::Int},    {"LapDistPct", VarType::Float},
      {"Lat", VarType::Double},         {"Lon", VarType::Double}, {"BrakeABSactive", VarType::Bool},
      {"DRS_Status", VarType::Int},     {"Gear", VarType::Int},   {"RRwearM", VarType::Float}};
  for (const auto& [name, type] : typed) {
    const VarHeader* h = find_channel(f->channels, name);
    ASSERT_NE(h, nullptr) << name;
    EXPECT_EQ(h->type_code(), static_cast<std::int32_t>(type)) << name;
    // The F32 resolve checks only that each channel's bytes lie inside a record, whatever the
    // channel's declared type.
    EXPECT_TRUE(resolve_channel(*f, name, ChannelRead::F32)) << name << " lies inside the record";
  }

  const SessionMeta meta = parse_session_meta(f->session_text);
  EXPECT_FALSE(meta.track_name.empty());
  EXPECT_FALSE(meta.car_name.empty());
  EXPECT_NE(meta.car_id, 0);
  EXPECT_NE(meta.track_id, 0);
  EXPECT_FALSE(meta.session_type.empty());
  EXPECT_GT(meta.air_temp_c, 0.0f);
  EXPECT_GT(meta.track_temp_c, meta.air_temp_c);
  // --sectors 4 yields four boundaries, the first at 0.
  ASSERT_EQ(meta.sector_boundaries.size(), 4u);
  EXPECT_EQ(meta.sector_boundaries.front(), 0.0f);

  // The lap distance runs over the length the session text states.
  auto dist = resolve_channel(*f, "LapDist", ChannelRead::F32);
  ASSERT_TRUE(dist);
  float longest = 0.0f;
  const auto count = static_cast<std::uint64_t>(f->record_count);
  auto records = ibt::RecordStream::open(*f, 0, count);
  ASSERT_TRUE(records);
  for (std::uint64_t i = 0; i < count; ++i) {
    auto record = records->next();
    ASSERT_TRUE(record);
    longest = std::max(longest, read_f32(*record, *dist));
  }
  // The largest LapDist, divided by 1000, must lie within 0.006 of TrackLength in kilometres.
  EXPECT_NEAR(longest / 1000.0f, meta.track_length_km, 0.006f);
}

TEST(Ibtgen, LapsAreValidAndTheirDeadReckonedPathCloses) {
  REQUIRE_GENERATOR();
  TempDir dir;
  const std::string path = dir.file("r.ibt");
  ASSERT_EQ(generate(dir, "--laps 2 --seed 5 --out " + path).status, 0);
  auto f = open_ibt_file(path, ibt::OpenOptions{});
  ASSERT_TRUE(f);
  const Trace tr = read_trace(*f);

  // Box to line (0), out-lap (1), flying laps (2, 3), a last lap cut off (4): Lap changes and
  // LapDistPct wraps fall on the same records, so every lap is exactly one span.
  LapBoundaryChannels ch{*resolve_channel(*f, "SessionTime", ChannelRead::F64),
                         *resolve_channel(*f, "Lap", ChannelRead::I32),
                         *resolve_channel(*f, "LapDistPct", ChannelRead::F32), false};
  auto spans = detect_lap_spans(*f, ch, true);
  ASSERT_TRUE(spans);
  ASSERT_EQ(spans->size(), 5u);
  for (int i = 0; i < 5; ++i) EXPECT_EQ((*spans)[static_cast<std::size_t>(i)].lap_number, i);
  for (std::size_t i = 1; i < tr.pct.size(); ++i) {
    // A wrap is a drop from above 0.9 to below 0.1 between two records. It must coincide with a
    // change of Lap in both directions: no wrap without a lap change, and no lap change without a
    // wrap.
    const bool wraps = tr.pct[i] < 0.1f && tr.pct[i - 1] > 0.9f;
    ASSERT_EQ(wraps, tr.lap[i] != tr.lap[i - 1]) << "record " << i;
    ASSERT_GE(tr.pct[i], 0.0f);
    ASSERT_LT(tr.pct[i], 1.0f);
    ASSERT_GE(tr.yaw[i], -std::numbers::pi);
    ASSERT_LT(tr.yaw[i], std::numbers::pi);
  }

  // Only the two flying laps are checked for braking and closure.
  for (std::size_t k : {2u, 3u}) {
    const LapSpan& lap = (*spans)[k];
    EXPECT_TRUE(span_is_valid(lap)) << "lap " << k;
    // Braking zones: runs of Brake >= 0.05 of at least 12 records.
    int zones = 0, run = 0;
    for (std::uint64_t i = lap.start_record; i < lap.end_record; ++i) {
      // run counts consecutive records with Brake at or above 0.05. A zone is counted once, when
      // its run reaches 12, so a longer run does not count again.
      run = tr.brake[i] >= 0.05f ? run + 1 : 0;
      if (run == 12) ++zones;
    }
    EXPECT_GE(zones, 3) << "lap " << k;
    // Heading from the first Yaw plus YawRate / 60 per record, speed / 60 per step.
    double heading = tr.yaw[lap.start_record], x = 0.0, y = 0.0, min_x = 0, max_x = 0, min_y = 0,
           max_y = 0;
    for (std::uint64_t i = lap.start_record; i < lap.end_record; ++i) {
      // The first record keeps the initial Yaw, and each later record adds YawRate / 60. Position
      // then advances by Speed / 60 along the current heading.
      if (i > lap.start_record) heading += tr.yaw_rate[i] / 60.0;
      x += std::cos(heading) * tr.speed[i] / 60.0;
      y += std::sin(heading) * tr.speed[i] / 60.0;
      min_x = std::min(min_x, x), max_x = std::max(max_x, x), min_y = std::min(min_y, y),
      max_y = std::max(max_y, y);
    }
    const double extent = std::max(max_x - min_x, max_y - min_y);
    // A smaller extent of at least 100 rules out a path that only goes out and back along a line.
    // The end must then lie within 1% of the larger extent from the start.
    EXPECT_GT(std::min(max_x - min_x, max_y - min_y), 100.0) << "lap " << k;
    EXPECT_LT(std::hypot(x, y), 0.01 * extent) << "lap " << k << " ends where it began";
  }
}

TEST(Ibtgen, BadArgumentsPrintTheUsageAndExitWithStatus2) {
  REQUIRE_GENERATOR();
  TempDir dir;
  const std::string out = " --out " + dir.file("x.ibt");
  // Each set is invalid in one way: no options, zero laps, both --laps and --minutes, negative
  // minutes, too many sectors, a non-numeric seed, a value attached with =, an unknown option, and
  // --out with no path.
  for (const std::string& args :
       {std::string(""), "--laps 0" + out, "--laps 2 --minutes 1" + out, "--minutes -1" + out,
        "--sectors 30" + out, "--seed x" + out, "--gps=yes" + out, "--fast" + out,
        std::string("--laps 2 --out")}) {
    const Outcome run = generate(dir, args);
    EXPECT_EQ(run.status, 2) << args;
    EXPECT_NE(run.err.find("usage: ibtgen"), std::string::npos) << args;
  }
  // No rejected run writes the output file.
  EXPECT_FALSE(testing_support::file_exists(dir.file("x.ibt")));
}

}  // namespace
