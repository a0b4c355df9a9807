// SPDX-License-Identifier: MIT
#pragma once
// The JSON writer's harness: the bytes become a writer setup and a tree (every kind of value,
// member names that need escapes or are longer than the buffer, nesting deeper than the writer's
// first allocation, and sample tables of both tools written by write_sample_table). The tree's
// compact text must be one JSON value without white space, its pretty text must be the compact
// text laid out, and neither may depend on the size of the writer's buffer.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bytes.h"
#include "ibt/json.h"
#include "ibt/json_writer.h"
#include "ibt/text_sink.h"
#include "runpick/sample_fields.h"
#include "sesscan/sample_fields.h"
#include "telemetry/sample_table.h"
#include "text_checks.h"

namespace ibtfuzz {

/// Builds trees from the input, one byte deciding each node's kind.
class TreeBuilder {
 public:
  /// Deeper than the writer's first allocation of 16 levels, and within the checker's 64 with a
  /// sample table (three levels) at the bottom.
  static constexpr int kMaxDepth = 48;

  /// max_depth bounds the nesting (at most kMaxDepth).
  TreeBuilder(ByteReader& in, int max_depth) : in_(in), max_depth_(max_depth) {}

  ibt::JsonValue value(int depth = 0) {
    using ibt::JsonValue;
    const std::uint8_t kind = in_.byte();
    const bool leaf_only = depth >= max_depth_ || in_.empty();
    switch (leaf_only ? kind % 7 : kind % 11) {
      case 0:
        return JsonValue::null();
      case 1:
        return JsonValue::boolean((kind & 0x80) != 0);
      case 2:
        return JsonValue::uint(in_.value<std::uint64_t>());
      case 3:
        return JsonValue::sint(in_.value<std::int64_t>());
      case 4:
        return JsonValue::f64(in_.value<double>());
      case 5:
        return JsonValue::f32(in_.value<float>());
      case 6:
        return JsonValue::string(text());
      case 7: {
        JsonValue array = JsonValue::array();
        for (int n = in_.byte() % 6; n > 0 && !in_.empty(); --n) array.push_back(value(depth + 1));
        return array;
      }
      case 8: {
        JsonValue object = JsonValue::object();
        for (int n = in_.byte() % 6; n > 0 && !in_.empty(); --n) {
          const ibt::JsonKey key = member_name();
          object.set(key, value(depth + 1));
        }
        return object;
      }
      case 9:
        return JsonValue::custom(
            std::make_unique<ibt::SampleTableValue<sesscan::kFields, sesscan::SampleRow>>(
                rows<sesscan::SampleRow>()));
      default:
        return JsonValue::custom(
            std::make_unique<ibt::SampleTableValue<runpick::kFields, runpick::SampleRow>>(
                rows<runpick::SampleRow>()));
    }
  }

 private:
  /// Pieces of strings: plain and escaped ASCII, control characters, and UTF-8 of every length.
  static constexpr std::string_view kPieces[] = {"a",
                                                 "Z",
                                                 "0",
                                                 " ",
                                                 "\"",
                                                 "\\",
                                                 "/",
                                                 "\n",
                                                 "\t",
                                                 "\r",
                                                 "\b",
                                                 "\f",
                                                 "\x01",
                                                 "\x1f",
                                                 "\x7f",
                                                 "\xc3\xa9",
                                                 "\xe2\x82\xac",
                                                 "\xe2\x80\xa8",
                                                 "\xf0\x9f\x9a\x97",
                                                 "{\"k\":[1,2]}"};

  std::string text() {
    std::string s;
    const std::uint8_t length = in_.byte();
    // Now and then a string longer than the smallest buffer.
    const std::size_t pieces = length >= 0xF0 ? 100u * (length - 0xEFu) : length % 24;
    for (std::size_t i = 0; i < pieces && !in_.empty(); ++i) {
      s.append(kPieces[in_.byte() % std::size(kPieces)]);
    }
    return s;
  }

  /// Names from a fixed set (interned names live as long as the process): empty, short, with
  /// escapes, around the writer's 16-byte copy and 64-space indent blocks, longer than a buffer.
  static ibt::JsonKey member_name_at(std::size_t i) {
    static const std::vector<ibt::JsonKey> names = [] {
      std::vector<ibt::JsonKey> keys;
      for (const std::string& name : {std::string(),
                                      std::string("a"),
                                      std::string("b"),
                                      std::string("ab"),
                                      std::string("B"),
                                      std::string("\""),
                                      std::string("\\"),
                                      std::string("line\nbreak"),
                                      std::string("\x01"),
                                      std::string("tab\there"),
                                      std::string("caf\xc3\xa9"),
                                      std::string("\xe2\x80\xa8"),
                                      std::string(16, 'p'),
                                      std::string(17, 'q'),
                                      std::string(63, 'r'),
                                      std::string(64, 's'),
                                      std::string(65, 't'),
                                      std::string(250, 'u'),
                                      std::string(300, 'v'),
                                      std::string(40, 'w') + "\"" + std::string(40, 'w')}) {
        keys.push_back(ibt::JsonKey::intern(name));
      }
      return keys;
    }();
    return names[i % names.size()];
  }
  ibt::JsonKey member_name() { return member_name_at(in_.byte()); }

  /// Up to three rows of raw bytes (every bit pattern is a row: integers, floats with NaN and
  /// infinities, any presence bits).
  template <class Row>
  std::vector<Row> rows() {
    std::vector<Row> rows(in_.byte() % 4);
    for (Row& row : rows) row = in_.value<Row>();
    return rows;
  }

  ByteReader& in_;
  int max_depth_;
};

/// The text of a tree written with this indent through a buffer of this size.
inline std::string written_text(const ibt::JsonValue& tree, int indent, std::size_t buffer) {
  ibt::StringSink sink;
  ibt::JsonWriter writer(sink, indent, buffer);
  writer.value(tree);
  (void)writer.finish();
  return sink.text();
}

/// Byte 0 picks the pretty form's indent, byte 1 the buffer size; the rest is the tree.
inline std::string json_writer(Bytes data) {
  static constexpr int kIndents[] = {1, 2, 3, 4, 31, 33, 64, 65, 300};
  static constexpr std::size_t kBuffers[] = {256, 257, 300, 1024, 8192};
  constexpr std::size_t kLargeBuffer = 1 << 16;
  ByteReader in(data);
  const int indent = kIndents[in.byte() % std::size(kIndents)];
  const std::size_t buffer = kBuffers[in.byte() % std::size(kBuffers)];
  // Wide indents nest less deeply: their pretty text grows with indent x depth on every line.
  const ibt::JsonValue tree = TreeBuilder(in, indent > 4 ? 6 : TreeBuilder::kMaxDepth).value();

  const std::string compact = written_text(tree, 0, buffer);
  if (!is_json_document(compact)) return "the compact text is not one JSON value: " + compact;
  if (has_white_space_outside_strings(compact)) return "white space in the compact text";
  const std::string pretty = written_text(tree, indent, buffer);
  if (without_layout(pretty) != compact)
    return "the pretty text without its layout is not the compact text";
  if (pretty != pretty_layout(compact, static_cast<std::size_t>(indent))) {
    return "the pretty text is not the compact text laid out";
  }
  if (written_text(tree, 0, kLargeBuffer) != compact ||
      written_text(tree, indent, kLargeBuffer) != pretty) {
    return "the text depends on the size of the buffer";
  }
  return {};
}

}  // namespace ibtfuzz
