// SPDX-License-Identifier: MIT
#include "telemetry/sample_table_writer.h"

#include <algorithm>

namespace ibt {
namespace {

/// The pieces joined into one text (appended one by one: GCC 12 warns falsely about overlapping
/// copies in chains of string additions).
std::string joined(std::initializer_list<std::string_view> pieces) {
  std::string text;
  for (std::string_view piece : pieces) text.append(piece);
  return text;
}

std::string line_break(std::size_t indent) {
  std::string text;
  if (indent != 0) {
    text.push_back('\n');
    text.append(indent, ' ');
  }
  return text;
}

}  // namespace

SampleTableWriter::SampleTableWriter(JsonWriter& writer, std::span<const Field> fields)
    : writer_(writer), fields_(fields) {
  writer_.begin_array();
  const auto step = static_cast<std::size_t>(writer_.indent());
  const std::size_t depth = writer_.depth();  // the rows' level
  const std::string row_break = line_break(depth * step);
  const std::string member_break = line_break((depth + 1) * step);
  const std::string element_break = line_break((depth + 2) * step);
  const std::string_view colon = step == 0 ? ":" : ": ";

  // Every piece must fit its block; otherwise the rows go through the writer's ordinary calls.
  bool pieces_fit = true;
  const auto piece = [&pieces_fit](const std::string& text) {
    Piece p;
    pieces_fit = pieces_fit && text.size() < Piece::kSize;
    std::memcpy(p.text.data(), text.data(), std::min(text.size(), Piece::kSize));
    p.length = text.size();
    return p;
  };
  row_open_ = piece(joined({",", row_break, "{"}));
  row_close_ = piece(joined({row_break, "}"}));
  wheel_separator_ = piece(joined({",", element_break}));
  wheel_close_ = piece(joined({member_break, "]"}));
  // A row's text, and behind it the part of the last block copied beyond the text.
  std::size_t room = row_open_.length + row_close_.length + Piece::kSize;
  member_prefix_.reserve(fields.size());
  for (const Field& f : fields) {
    member_prefix_.push_back(piece(joined({",", member_break, "\"", f.key, "\"", colon})));
    room += member_prefix_.back().length;
    switch (f.form) {
      case ValueForm::Integer:
        room += kIntTextMax;
        break;
      case ValueForm::Float:
        // A cached text is copied as one block of its slot's size.
        static_assert(sizeof(FloatTextCache::Slot::text) <= kFloatTextMax);
        room += kFloatTextMax;
        break;
      case ValueForm::FourIntegers:
        room += 1 + 4 * (wheel_separator_.length + kIntTextMax) + wheel_close_.length;
        break;
    }
  }
  row_room_ = room;
  // Member names of the tables need no escape.
  fast_ = pieces_fit && room <= writer_.append_capacity();
  if (fast_) {
    thread_local const std::unique_ptr<FloatTextCache> cache = std::make_unique<FloatTextCache>();
    float_cache_ = cache.get();
  }
}

SampleTableWriter::RowText SampleTableWriter::begin_row() {
  RowText text(this, writer_.append_room(row_room_));
  text.put_block(row_open_, any_row_ ? 0 : 1);
  any_row_ = true;
  return text;
}

void SampleTableWriter::end_row(const RowText& text) {
  char* p = text.p_;
  if (text.first_) {
    *p++ = '}';  // an object without members: "{}"
  } else {
    std::memcpy(p, row_close_.text.data(), row_close_.length);
    p += row_close_.length;
  }
  writer_.appended(p);
}

SampleTableWriter::SlowRow SampleTableWriter::begin_slow_row() {
  writer_.begin_object();
  return SlowRow(&writer_, fields_);
}

void SampleTableWriter::end_slow_row() {
  writer_.end_object();
}

void SampleTableWriter::end() {
  writer_.end_array();
}

}  // namespace ibt
