// SPDX-License-Identifier: MIT
#include "ibt/lap_spans.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "support/test_support.h"

namespace {

using namespace ibt;
using testing_support::IbtFixture;
using testing_support::VarType;

// One recording record: the SessionTime, Lap and LapDistPct values written into the fixture.
struct Rec {
  double t;
  int lap;
  double pct;
};

/// Runs the boundary pass over records built from (SessionTime, Lap, LapDistPct) triples.
std::vector<LapSpan> spans_of(const std::vector<Rec>& records, bool close_running_lap,
                              bool with_lap_channel = true) {
  // The fixture builds the recording in memory, one channel per add_channel call and one record
  // per add_record call.
  IbtFixture fx;
  fx.add_channel("SessionTime", VarType::Double);
  // Without the Lap channel the channel is named NotLap, so the lookup of "Lap" below finds
  // nothing and spans can split only where LapDistPct wraps.
  fx.add_channel(with_lap_channel ? "Lap" : "NotLap", VarType::Int);
  fx.add_channel("LapDistPct", VarType::Float);
  for (const Rec& r : records) {
    fx.add_record({{"SessionTime", r.t},
                   {with_lap_channel ? "Lap" : "NotLap", r.lap},
                   {"LapDistPct", r.pct}});
  }
  const std::string bytes = fx.bytes();
  auto file = open_ibt_file(testing_support::memory_reader(bytes), ibt::OpenOptions{});
  EXPECT_TRUE(file);
  LapBoundaryChannels ch{*resolve_channel(*file, "SessionTime", ChannelRead::F64),
                         *resolve_channel(*file, "Lap", ChannelRead::I32),
                         *resolve_channel(*file, "LapDistPct", ChannelRead::F32), false};
  auto spans = detect_lap_spans(*file, ch, close_running_lap);
  EXPECT_TRUE(spans);
  // On failure an empty list is returned, so expect_spans reports a size mismatch rather than
  // reading a missing value.
  return spans ? *spans : std::vector<LapSpan>{};
}

// The wanted start and end times, first and end record indexes and lap number of one span.
struct Expect {
  double start, end;
  std::uint64_t first, last;
  int lap;
};

void expect_spans(const std::vector<LapSpan>& got, const std::vector<Expect>& want,
                  const char* desc) {
  // An assertion, not an expectation, so the loop below never indexes past the end of got.
  ASSERT_EQ(got.size(), want.size()) << desc;
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(got[i].start_time, want[i].start) << desc << " span " << i;
    EXPECT_EQ(got[i].end_time, want[i].end) << desc << " span " << i;
    EXPECT_EQ(got[i].start_record, want[i].first) << desc << " span " << i;
    EXPECT_EQ(got[i].end_record, want[i].last) << desc << " span " << i;
    EXPECT_EQ(got[i].lap_number, want[i].lap) << desc << " span " << i;
  }
}

// In the expectations a span's end_record is the index of the record that ends it, or the record
// count for the last span. The first span starts at time 0 and record 0 even though the first
// SessionTime is 10. The end time is the SessionTime of the ending record, or of the last record
// for the running lap.
TEST(LapSpans, BoundaryExamples) {
  const std::vector<Rec> together = {{10, 1, 0.5},  {11, 1, 0.7}, {12, 1, 0.95},
                                     {13, 2, 0.02}, {14, 2, 0.3}, {15, 2, 0.6}};
  expect_spans(spans_of(together, true), {{0, 13, 0, 3, 1}, {13, 15, 3, 6, 2}},
               "change and wrap together");
  expect_spans(spans_of(together, false), {{0, 13, 0, 3, 1}}, "without the running lap");

  const std::vector<Rec> late = {{10, 1, 0.5},  {11, 1, 0.7}, {12, 1, 0.95},
                                 {13, 1, 0.02}, {14, 2, 0.3}, {15, 2, 0.6}};
  // LapDistPct wraps at record 3 (0.95 to 0.02) while Lap is still 1, so records 3..4 form a
  // one-record span of lap 1 before the counter reaches 2 at record 4.
  expect_spans(spans_of(late, true), {{0, 13, 0, 3, 1}, {13, 14, 3, 4, 1}, {14, 15, 4, 6, 2}},
               "lap counter one record late");

  const std::vector<Rec> never = {{1, 2, 0.2}, {2, 2, 0.5}, {3, 2, 0.8}};
  expect_spans(spans_of(never, true), {{0, 3, 0, 3, 2}}, "never crosses the line");
  expect_spans(spans_of(never, false), {}, "never crosses, running lap dropped");

  const std::vector<Rec> wrap = {{1, 4, 0.9}, {2, 4, 0.95}, {3, 4, 0.02}, {4, 4, 0.1}};
  expect_spans(spans_of(wrap, false), {{0, 3, 0, 2, 4}}, "wrap with the same lap number");

  const std::vector<Rec> negative = {
      {1, -1, 0.95}, {2, -1, 0.02}, {3, 0, 0.5}, {4, 1, 0.5}, {5, -1, 0.5}};
  // The wrap at record 1 (0.95 to 0.02, time 2) starts the span numbered 0, which runs to record
  // 3. The final record, back at lap -1, gives no running span.
  expect_spans(spans_of(negative, true), {{2, 4, 1, 3, 0}, {4, 5, 3, 4, 1}},
               "negative laps: wrap moves the start, no running lap at the end");

  const std::vector<Rec> no_lap = {
      {1, 0, 0.95}, {2, 0, 0.02}, {3, 0, 0.96}, {4, 0, 0.01}, {5, 0, 0.5}};
  // Wraps at records 1 and 3 give spans 0..1 and 1..3, each numbered 0. The records after the last
  // wrap give no span here.
  expect_spans(spans_of(no_lap, true, false), {{0, 2, 0, 1, 0}, {2, 4, 1, 3, 0}},
               "without a Lap channel");

  expect_spans(spans_of({}, true), {}, "no records");
}

TEST(LapSpans, DerivedValues) {
  struct Case {
    double duration;
    bool valid;
    std::uint32_t ms;
  };
  // Valid only strictly between 10 and 600 seconds. Milliseconds come out truncated (599.9999 s
  // gives 599999), negative or NaN durations give 0, and 1e12 s saturates at UINT32_MAX.
  const Case cases[] = {
      {10.0, false, 10000},     {10.0001, true, 10000}, {600.0, false, 600000},
      {599.9999, true, 599999}, {-5.0, false, 0},       {1e12, false, 4294967295u},
      {std::nan(""), false, 0},
  };
  for (const Case& c : cases) {
    const LapSpan span{100.0, 100.0 + c.duration, 5, 9, 1};
    EXPECT_EQ(span_is_valid(span), c.valid) << c.duration;
    EXPECT_EQ(span_lap_time_ms(span), c.ms) << c.duration;
    // The record count is end_record minus start_record: 9 - 5 = 4.
    EXPECT_EQ(span_record_count(span), 4u);
  }
}

}  // namespace
