// SPDX-License-Identifier: MIT
#include "ibt/json_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "../../fuzz/writer_harness.h"
#include "ibt/json.h"
#include "runpick/sample_fields.h"
#include "sesscan/sample_fields.h"
#include "telemetry/assert.h"
#include "telemetry/sample_table.h"

namespace {

using ibt::JsonKey;
using ibt::JsonValue;
using ibt::JsonWriter;
using ibtfuzz::written_text;

/// The pieces joined (appended one by one: GCC 12 warns falsely about overlapping copies in
/// chains of string additions).
std::string cat(std::initializer_list<std::string_view> pieces) {
  std::string text;
  for (std::string_view piece : pieces) text.append(piece);
  return text;
}

TEST(JsonWriter, EscapedMemberNames) {
  // Each name is both the first member and one that follows another (its comma, line break and
  // indent come before the escaped name).
  struct Case {
    std::string name;
    std::string quoted;
  };
  const Case cases[] = {
      {"q\"", R"("q\"")"},
      {"back\\slash", R"("back\\slash")"},
      {"line\nfeed", R"("line\nfeed")"},
      {std::string("nul\0x", 5), R"("nul\u0000x")"},
      {"\x1f\t\r", R"("\u001f\t\r")"},
      {std::string(300, 'k') + "\b", cat({"\"", std::string(300, 'k'), "\\b\""})},
  };
  for (const auto& [name, quoted] : cases) {
    JsonValue inner = JsonValue::object();
    inner.set(JsonKey::intern(name), JsonValue::uint(1));
    inner.set("~", JsonValue::uint(2));  // after every name of the table
    JsonValue outer = JsonValue::object();
    outer.set("", JsonValue::null());  // before every name of the table
    outer.set(JsonKey::intern(name), std::move(inner));
    for (std::size_t buffer : {256u, 8192u}) {
      EXPECT_EQ(written_text(outer, 0, buffer),
                cat({"{\"\":null,", quoted, ":{", quoted, ":1,\"~\":2}}"}))
          << quoted;
      EXPECT_EQ(written_text(outer, 2, buffer), cat({"{\n  \"\": null,\n  ", quoted, ": {\n    ",
                                                     quoted, ": 1,\n    \"~\": 2\n  }\n}"}))
          << quoted;
    }
  }
}

TEST(JsonWriter, NestingDeeperThanTheFirstAllocation) {
  // 40 levels of {"k": [ ... ]}, then a value, then a sibling at every level on the way out.
  constexpr int kLevels = 40;
  JsonValue tree = JsonValue::string("bottom");
  for (int i = 0; i < kLevels; ++i) {
    JsonValue array = JsonValue::array();
    array.push_back(std::move(tree));
    array.push_back(JsonValue::sint(-i));
    JsonValue object = JsonValue::object();
    object.set("k", std::move(array));
    tree = std::move(object);
  }
  std::string compact = "\"bottom\"";
  std::string pretty = "\"bottom\"";
  for (int i = 0; i < kLevels; ++i) {
    const auto pad = [](int level) {
      return cat({"\n", std::string(2 * static_cast<std::size_t>(level), ' ')});
    };
    const int depth = 2 * (kLevels - 1 - i);  // the object's level
    const std::string n = std::to_string(-i);
    compact = cat({"{\"k\":[", compact, ",", n, "]}"});
    pretty = cat({"{", pad(depth + 1), "\"k\": [", pad(depth + 2), pretty, ",", pad(depth + 2), n,
                  pad(depth + 1), "]", pad(depth), "}"});
  }
  EXPECT_EQ(written_text(tree, 0, 256), compact);
  EXPECT_EQ(written_text(tree, 2, 256), pretty);
}

TEST(JsonWriter, IndentsLongerThanTheBufferAndItsSpaceBlocks) {
  JsonValue inner = JsonValue::object();
  inner.set("b", JsonValue::null());
  inner.set(JsonKey::intern(std::string(20, 'n')), JsonValue::array());
  JsonValue array = JsonValue::array();
  array.push_back(JsonValue::uint(1));
  array.push_back(std::move(inner));
  JsonValue tree = JsonValue::object();
  tree.set("a", std::move(array));
  tree.set("c", JsonValue::object());
  const std::string compact = written_text(tree, 0, 256);
  const std::string name(20, 'n');
  ASSERT_EQ(compact, cat({"{\"a\":[1,{\"b\":null,\"", name, "\":[]}],\"c\":{}}"}));

  // 300 spaces per level with a 256-byte buffer: every line break is longer than the buffer.
  const auto pad = [](std::size_t level) { return cat({"\n", std::string(300 * level, ' ')}); };
  EXPECT_EQ(written_text(tree, 300, 256),
            cat({"{",    pad(1),         "\"a\": [", pad(2), "1,",        pad(2),   "{",
                 pad(3), "\"b\": null,", pad(3),     "\"",   name,        "\": []", pad(2),
                 "}",    pad(1),         "],",       pad(1), "\"c\": {}", pad(0),   "}"}));
  // Around the 64-space block a member name's line break is copied in, and the buffer's size.
  for (int indent : {1, 21, 32, 33, 63, 64, 65, 127, 128, 255, 256, 257}) {
    for (std::size_t buffer : {256u, 1024u}) {
      EXPECT_EQ(written_text(tree, indent, buffer),
                ibtfuzz::pretty_layout(compact, static_cast<std::size_t>(indent)))
          << indent << " " << buffer;
    }
  }
}

TEST(JsonWriter, GeneratedTreesKeepTheFormsInStep) {
  // Random inputs of the writer's fuzz target: the pretty text without its layout is the compact
  // text, both are independent of the buffer size, and the compact text is valid JSON.
  std::mt19937 random(12345);
  for (int i = 0; i < 400; ++i) {
    std::vector<std::uint8_t> bytes(3 + random() % 3000);
    for (std::uint8_t& b : bytes) b = static_cast<std::uint8_t>(random());
    bytes[2] = static_cast<std::uint8_t>(7 + i % 4);  // an array, an object, a table of each tool
    ASSERT_EQ(ibtfuzz::json_writer(bytes), "") << "input " << i;
  }
}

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

TEST(JsonWriter, AppendedTextIsAnItemOfTheOpenArray) {
  ibt::StringSink sink;
  JsonWriter writer(sink, 2, 256);
  writer.begin_array();
  writer.appended(writer.append_room(8));  // nothing appended: no item
  writer.uint(1);
  char* p = writer.append_room(writer.append_capacity());
  for (char c : std::string_view(",\n  7")) *p++ = c;
  writer.appended(p);
  writer.uint(2);  // after an appended item: its comma comes first
  writer.end_array();
  ASSERT_TRUE(writer.finish());
  EXPECT_EQ(sink.text(), "[\n  1,\n  7,\n  2\n]");
}

// Misuse of the writer is caught where assertions are on (debug and sanitizer builds).
TEST(JsonWriterDeathTest, MisuseIsCaught) {
  if (!ibt::detail::kAssertionsOn) GTEST_SKIP() << "assertions are off in this build";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    const char* name;
    void (*misuse)(JsonWriter&);
    const char* message;
  };
  const Case cases[] = {
      {"end without begin", [](JsonWriter& w) { w.end_object(); }, "an end without its begin"},
      {"end of another kind",
       [](JsonWriter& w) {
         w.begin_array();
         w.end_object();
       },
       "an end of another kind"},
      {"member without key",
       [](JsonWriter& w) {
         w.begin_object();
         w.uint(1);
       },
       "needs its key"},
      {"key in an array",
       [](JsonWriter& w) {
         w.begin_array();
         w.key("a");
       },
       "a key belongs inside an object"},
      {"key after key",
       [](JsonWriter& w) {
         w.begin_object();
         w.key("a");
         w.key("b");
       },
       "a key follows a key"},
      {"key without value",
       [](JsonWriter& w) {
         w.begin_object();
         w.key("a");
         w.end_object();
       },
       "a key without its value"},
      {"left open",
       [](JsonWriter& w) {
         w.begin_array();
         (void)w.finish();
       },
       "left open"},
      {"room beyond the buffer",
       [](JsonWriter& w) {
         w.begin_array();
         (void)w.append_room(w.append_capacity() + 1);
       },
       "more room than the buffer holds"},
      {"text beyond the room",
       [](JsonWriter& w) {
         w.begin_array();
         w.appended(w.append_room(4) + 5);
       },
       "outside the room claimed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_DEATH(
        {
          ibt::StringSink sink;
          JsonWriter writer(sink, 2, 256);
          c.misuse(writer);
        },
        c.message);
  }
}
