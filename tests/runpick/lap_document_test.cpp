// SPDX-License-Identifier: MIT
// The lap document assembled from plain results and written as runpick writes it, compared with
// its text written out by hand.

#include "runpick/lap_document.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ibt/error.h"

namespace runpick {
namespace {

std::string written(const ibt::JsonValue& document) {
  ibt::StringSink sink;
  const auto done = write_lap_document(document, sink);
  EXPECT_TRUE(done);
  return sink.text();
}

TEST(LapDocument, LapWithGpsAndPositions) {
  std::vector<SampleRow> rows(2);
  rows[0].present = SampleRow::kGps | SampleRow::kPosition;
  rows[0].lt = 5207860;
  rows[0].ln = 750000;
  rows[0].y = 100;
  rows[0].s = 45.68f;
  rows[0].d = 5000;
  rows[0].b = 200;
  rows[0].th = 1000;
  rows[0].r = 7000;
  rows[0].st = -50;
  rows[0].la = 981;
  rows[0].lo = -1962;
  rows[0].g = 3;
  // Neither GPS nor a position.
  rows[1].ts = 500;
  rows[1].g = -1;
  const LapSummary summary{.avg_speed = 45.5f,
                           .max_speed = 0.0f,
                           .max_lat_g = 1.25f,
                           .max_long_g = 0.3f,
                           .max_rpm = 7000,
                           .throttle_pct = 50,
                           .brake_pct = 0,
                           .coast_pct = 50};
  GpsBounds gps;
  gps.add(52.0786, 7.5);
  gps.add(52.0787, 7.4);
  const ibt::JsonValue doc =
      build_lap_document(ibt::LapSpan{100.0, 190.5, 0, 2, 7}, std::move(rows), summary, gps);
  EXPECT_EQ(written(doc),
            R"({"brakingZones":[],"coordinateSystem":"gps",)"
            R"("gpsBounds":{"maxLat":52.0787,"maxLon":7.5,"minLat":52.0786,"minLon":7.4},)"
            R"("isValid":true,"lapNumber":7,"lapTimeMs":90500,"sampleCount":2,"sampleRateHz":60,)"
            R"("summary":{"avgSpeed":45.5,"brakePct":0,"coastPct":50,"maxLatG":1.25,)"
            R"("maxLongG":0.30000001192092896,"maxRpm":7000,"maxSpeed":0.0,"throttlePct":50},)"
            R"("telemetrySamples":[)"
            R"({"b":200,"d":5000,"g":3,"la":981,"ln":750000,"lo":-1962,"lt":5207860,"r":7000,)"
            R"("s":45.68000030517578,"st":-50,"th":1000,"ts":0,"x":0,"y":100,"yr":0},)"
            R"({"b":0,"d":0,"g":-1,"la":0,"lo":0,"r":0,"s":0.0,"st":0,"th":0,"ts":500,"yr":0}]})"
            "\n");
}

// Nine members without GPS; a lap of no records still has its (empty) samples.
TEST(LapDocument, LapWithoutGpsOrSamples) {
  const ibt::JsonValue doc =
      build_lap_document(ibt::LapSpan{0.0, 10.0001, 5, 5, -3}, {}, LapSummary{}, GpsBounds{});
  EXPECT_EQ(written(doc),
            R"({"brakingZones":[],"coordinateSystem":"normalized","isValid":true,)"
            R"("lapNumber":-3,"lapTimeMs":10000,"sampleCount":0,"sampleRateHz":60,)"
            R"("summary":{"avgSpeed":0.0,"brakePct":0,"coastPct":0,"maxLatG":0.0,"maxLongG":0.0,)"
            R"("maxRpm":0,"maxSpeed":0.0,"throttlePct":0},"telemetrySamples":[]})"
            "\n");
}

/// Takes `accepted` writes, then fails every write with a zero-byte write.
class FailingSink : public ibt::TextSink {
 public:
  explicit FailingSink(int accepted) : accepted_(accepted) {}
  ibt::Result<void> write(std::string_view text) override {
    if (accepted_-- > 0) {
      text_.append(text);
      return {};
    }
    return ibt::Failure(ibt::write_zero());
  }
  std::string text_;

 private:
  int accepted_;
};

// Output that cannot be written is the run's error, whether the document or the line feed after
// it fails.
TEST(LapDocument, AFailedWriteIsReported) {
  const ibt::JsonValue doc =
      build_lap_document(ibt::LapSpan{0.0, 20.0, 0, 0, 1}, {}, LapSummary{}, GpsBounds{});
  for (int accepted : {0, 1}) {
    FailingSink sink(accepted);
    const auto done = write_lap_document(doc, sink);
    ASSERT_FALSE(done) << accepted;
    EXPECT_EQ(done.error().kind, ibt::Error::Kind::WriteZero) << accepted;
    EXPECT_EQ(sink.text_.empty(), accepted == 0);
  }
}

}  // namespace
}  // namespace runpick
