// SPDX-License-Identifier: MIT
#include "ibt/json_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "../../fuzz/writer_harness.h"
#include "ibt/json.h"
#include "telemetry/assert.h"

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
