// SPDX-License-Identifier: MIT
#include "ibt/json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ibt/error_text.h"
#include "ibt/json_writer.h"
#include "support/test_support.h"

namespace {

using ibt::json_text;
using ibt::JsonKey;
using ibt::JsonValue;

// Members come out in key order whatever order they were set in, so "a" prints before "b". Indent
// 2 puts each item on its own line but leaves an empty array as "[]". Indent 0 drops all
// whitespace.
TEST(Json, BothFormsOfTheDocumentedExample) {
  JsonValue obj = JsonValue::object();
  JsonValue b = JsonValue::array();
  b.push_back(JsonValue::f64(0.5));
  b.push_back(JsonValue::null());
  obj.set("b", std::move(b));
  obj.set("a", JsonValue::array());
  obj.set("c", JsonValue::string("x\ny"));
  // An f32 whole number prints with ".0", the same as a double.
  obj.set("d", JsonValue::f32(25.0f));
  EXPECT_EQ(json_text(obj, 2),
            "{\n  \"a\": [],\n  \"b\": [\n    0.5,\n    null\n  ],\n  \"c\": \"x\\ny\",\n  \"d\": "
            "25.0\n}");
  EXPECT_EQ(json_text(obj, 0), "{\"a\":[],\"b\":[0.5,null],\"c\":\"x\\ny\",\"d\":25.0}");
}

// Keys sort by bytes: "B" (0x42) and "_" (0x5F) come before lowercase letters, and the key whose
// first byte is 0xC3 comes last. Setting "a" again replaces its value with 2 and keeps a single
// member.
TEST(Json, MembersInAscendingByteOrderAndReplaced) {
  JsonValue obj = JsonValue::object();
  for (const char* k : {"b", "a", "B", "_x", "ab"}) obj.set(JsonKey::intern(k), JsonValue::uint(1));
  obj.set("a", JsonValue::uint(2));
  obj.set(JsonKey::intern(std::string("\xc3\xa9")), JsonValue::uint(3));  // above every ASCII key
  EXPECT_EQ(json_text(obj, 0), "{\"B\":1,\"_x\":1,\"a\":2,\"ab\":1,\"b\":1,\"\xc3\xa9\":3}");
}

TEST(Json, ScalarConversions) {
  struct Case {
    const char* desc;
    JsonValue (*make)();
    const char* text;
  };
  // Non-finite floats become null, since JSON has no form for them. An f32 widens to double before
  // printing, so 0.3f prints 17 significant digits.
  const Case cases[] = {
      {"int 0", [] { return JsonValue::sint(0); }, "0"},
      {"int -1", [] { return JsonValue::sint(-1); }, "-1"},
      {"u64 max", [] { return JsonValue::uint(UINT64_MAX); }, "18446744073709551615"},
      {"i64 min", [] { return JsonValue::sint(INT64_MIN); }, "-9223372036854775808"},
      {"f32 nan", [] { return JsonValue::f32(std::nanf("")); }, "null"},
      {"f32 inf", [] { return JsonValue::f32(INFINITY); }, "null"},
      {"f64 -inf", [] { return JsonValue::f64(-INFINITY); }, "null"},
      {"f32 0.3", [] { return JsonValue::f32(0.3f); }, "0.30000001192092896"},
      {"f64 -0", [] { return JsonValue::f64(-0.0); }, "-0.0"},
      {"bool", [] { return JsonValue::boolean(true); }, "true"},
      {"absent text", [] { return JsonValue::optional_string(std::nullopt); }, "null"},
  };
  for (const Case& c : cases) EXPECT_EQ(json_text(c.make(), 2), c.text) << c.desc;
}

TEST(Json, StringEscapes) {
  const std::string text =
      std::string("q\"b\\t\tn\nr\rf\fb\b") + '\x01' + '\x1b' + '\0' + "/\x7f\xc3\xa9";
  EXPECT_EQ(json_text(JsonValue::string(text), 0),
            "\"q\\\"b\\\\t\\tn\\nr\\rf\\fb\\b\\u0001\\u001b\\u0000/\x7f\xc3\xa9\"");
}

// An empty object prints "{}" even with an indent, with no line break inside.
TEST(Json, PrettyFormOfEmptyContainers) {
  EXPECT_EQ(json_text(JsonValue::object(), 2), "{}");
  JsonValue obj = JsonValue::object();
  obj.set("a", JsonValue::array());
  EXPECT_EQ(json_text(obj, 2), "{\n  \"a\": []\n}");
}

TEST(Json, LongTextCrossesTheBufferInPieces) {
  ibt::StringSink sink;
  // A 256-byte buffer is far smaller than each 1001-byte string, so each string must go out in
  // pieces. The result must still equal json_text's output at the same indent.
  ibt::JsonWriter writer(sink, 2, 256);
  JsonValue arr = JsonValue::array();
  const std::string long_text(1000, 'x');
  for (int i = 0; i < 50; ++i) arr.push_back(JsonValue::string(long_text + "\n"));
  writer.value(arr);
  ASSERT_TRUE(writer.finish());
  EXPECT_EQ(sink.text(), json_text(arr, 2));
}

/// A sink that fails after taking some bytes.
class FailingSink : public ibt::TextSink {
 public:
  // Only the first write is taken. Every later call fails with code 28 and still counts in writes.
  ibt::Result<void> write(std::string_view text) override {
    if (++writes > 1) return ibt::Failure(ibt::os_error(28));
    taken += text.size();
    return {};
  }
  int writes = 0;
  std::size_t taken = 0;
};

// 1000 six-digit numbers need many 256-byte flushes, yet writes ends at 2. The writer stops
// calling the sink after its first failure, and finish reports that error.
TEST(Json, FirstSinkErrorIsReportedAndTheRestDropped) {
  FailingSink sink;
  ibt::JsonWriter writer(sink, 0, 256);
  JsonValue arr = JsonValue::array();
  for (int i = 0; i < 1000; ++i) arr.push_back(JsonValue::uint(123456));
  writer.value(arr);
  auto r = writer.finish();
  ASSERT_FALSE(r);
  // The same code on Windows, where it means something else.
  EXPECT_EQ(ibt::describe(r.error()),
            testing_support::os_error_text(
                "Os { code: 28, kind: StorageFull, message: \"No space left on device\" }", 28));
  EXPECT_EQ(sink.writes, 2);
}

}  // namespace
