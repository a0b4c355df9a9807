#include "telemetry/sample_table_writer.h"

namespace telemetry {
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
  const auto step = static_cast<std::size_t>(writer_.indent_);
  const std::size_t depth = writer_.stack_.size();  // the rows' level
  const std::string row_break = line_break(depth * step);
  const std::string member_break = line_break((depth + 1) * step);
  const std::string element_break = line_break((depth + 2) * step);
  const std::string_view colon = step == 0 ? ":" : ": ";

  row_open_ = joined({",", row_break, "{"});
  row_close_ = joined({row_break, "}"});
  wheel_separator_ = joined({",", element_break});
  wheel_close_ = joined({member_break, "]"});
  std::size_t room = row_open_.size() + row_close_.size();
  member_prefix_.reserve(fields.size());
  for (const Field& f : fields) {
    member_prefix_.push_back(joined({",", member_break, "\"", f.key, "\"", colon}));
    room += member_prefix_.back().size();
    switch (f.form) {
      case ValueForm::Integer:
        room += kIntTextMax;
        break;
      case ValueForm::Float:
        room += kFloatTextMax;
        break;
      case ValueForm::FourIntegers:
        room += 1 + 4 * (wheel_separator_.size() + kIntTextMax) + wheel_close_.size();
        break;
    }
  }
  row_room_ = room;
  // Member names of the tables need no escape; a table whose row cannot be claimed at once in
  // the buffer is written through the ordinary calls.
  fast_ = room <= writer_.capacity_;
}

SampleTableWriter::RowText SampleTableWriter::begin_row() {
  writer_.reserve(row_room_);
  char* p = writer_.buffer_.get() + writer_.size_;
  const std::size_t skip = any_row_ ? 0 : 1;
  std::memcpy(p, row_open_.data() + skip, row_open_.size() - skip);
  any_row_ = true;
  return RowText(this, p + row_open_.size() - skip);
}

void SampleTableWriter::end_row(const RowText& text) {
  char* p = text.p_;
  if (text.first_) {
    *p++ = '}';  // an object without members: "{}"
  } else {
    std::memcpy(p, row_close_.data(), row_close_.size());
    p += row_close_.size();
  }
  writer_.size_ = static_cast<std::size_t>(p - writer_.buffer_.get());
}

SampleTableWriter::SlowRow SampleTableWriter::begin_slow_row() {
  writer_.begin_object();
  return SlowRow(&writer_, fields_);
}

void SampleTableWriter::end_slow_row() {
  writer_.end_object();
}

void SampleTableWriter::end() {
  if (any_row_) writer_.stack_.back().has_items = true;
  writer_.end_array();
}

}  // namespace telemetry
