// SPDX-License-Identifier: MIT
#include "telemetry/sample_table_writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "../../fuzz/writer_harness.h"
#include "ibt/json_writer.h"
#include "ibt/text_sink.h"
#include "runpick/sample_fields.h"
#include "sesscan/sample_fields.h"
#include "telemetry/sample_table.h"

namespace {

using ibt::JsonWriter;

/// Whether a sample table of this field table, written at `depth` levels with this indent and
/// buffer, has its rows claimed in the buffer at once.
template <const auto& kFields>
bool rows_fit_the_buffer(int indent, std::size_t buffer, int depth) {
  ibt::StringSink sink;
  JsonWriter writer(sink, indent, buffer);
  for (int i = 0; i < depth; ++i) writer.begin_array();
  ibt::SampleTableWriter table(writer, ibt::sample_table_layout<kFields>);
  return table.fast();
}

/// A sample table `depth` arrays deep, the arrays holding a number after it.
template <const auto& kFields, class Row>
std::string nested_table(const std::vector<Row>& rows, int indent, std::size_t buffer, int depth) {
  ibt::StringSink sink;
  JsonWriter writer(sink, indent, buffer);
  for (int i = 0; i < depth; ++i) writer.begin_array();
  ibt::write_sample_table<kFields>(writer, std::span<const Row>(rows));
  for (int i = 0; i < depth; ++i) {
    writer.uint(static_cast<std::uint64_t>(i));
    writer.end_array();
  }
  EXPECT_TRUE(writer.finish());
  return sink.text();
}

/// The rows written at several depths, indents and buffer sizes: through a 256-byte buffer they
/// are always written member by member; with larger buffers, claimed in the buffer where they
/// fit. The text must be the same either way.
template <const auto& kFields, class Row>
void expect_same_text_on_both_paths(const std::vector<Row>& rows) {
  int fast = 0;
  int slow = 0;
  for (int indent : {0, 2}) {
    for (int depth : {1, 4, 12, 400}) {
      ASSERT_FALSE(rows_fit_the_buffer<kFields>(indent, 256, depth));
      const std::string reference = nested_table<kFields>(rows, indent, 256, depth);
      for (std::size_t buffer : {8192u, 1u << 20}) {
        ++(rows_fit_the_buffer<kFields>(indent, buffer, depth) ? fast : slow);
        EXPECT_EQ(nested_table<kFields>(rows, indent, buffer, depth), reference)
            << "indent " << indent << ", depth " << depth << ", buffer " << buffer;
      }
      const std::string compact = nested_table<kFields>(rows, 0, 256, depth);
      if (depth < 60) {  // the checker's nesting limit
        EXPECT_TRUE(ibtfuzz::is_json_document(compact));
      }
      if (indent != 0) {
        EXPECT_EQ(reference, ibtfuzz::pretty_layout(compact, static_cast<std::size_t>(indent)));
      }
    }
  }
  EXPECT_GT(fast, 0);
  EXPECT_GT(slow, 0);
}

TEST(SampleTableWriter, RowsClaimedInTheBufferOrWrittenMemberByMemberGiveTheSameText) {
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  {
    std::vector<sesscan::SampleRow> rows(3);
    rows[0].present = 0xFFFF;  // every conditional member
    rows[0].lt = INT64_MIN;
    rows[0].ln = INT64_MAX;
    rows[0].ts = UINT32_MAX;
    rows[0].s = -0.0f;
    rows[0].d = INT32_MIN;
    rows[0].tt = {INT32_MIN, -1, 0, INT32_MAX};
    rows[0].tw = {1, 2, 3, 4};
    rows[0].fl = 255;
    rows[1].s = kNaN;  // no conditional member, speed not a number
    rows[2].present = sesscan::SampleRow::kTireWear | sesscan::SampleRow::kYaw;
    rows[2].s = 12.34f;
    rows[2].yw = -3141;
    expect_same_text_on_both_paths<sesscan::kFields>(rows);
    expect_same_text_on_both_paths<sesscan::kFields>(std::vector<sesscan::SampleRow>{});
  }
  {
    std::vector<runpick::SampleRow> rows(2);
    rows[0].present = runpick::SampleRow::kGps | runpick::SampleRow::kPosition;
    rows[0].lt = INT32_MIN;
    rows[0].x = 100;
    rows[0].g = INT8_MIN;
    rows[0].r = INT16_MAX;
    rows[1].s = std::numeric_limits<float>::infinity();
    expect_same_text_on_both_paths<runpick::kFields>(rows);
  }
}

}  // namespace
