#pragma once
// The text of a table of sample objects, written straight into a JsonWriter's buffer: the
// separators, line breaks, indents and member names of every member are prepared once per table,
// so that each row costs one room check and a copy per member. Rows that could not fit the
// buffer at once (a very deep indent) go through the writer's ordinary calls instead; the text
// is the same either way.

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "telemetry/float_text.h"
#include "telemetry/int_text.h"
#include "telemetry/json_writer.h"

namespace telemetry {

class SampleTableWriter {
 public:
  enum class ValueForm : std::uint8_t { Integer, Float, FourIntegers };
  struct Field {
    std::string_view key;
    ValueForm form;
  };

  /// Starts the array (as the value the writer expects next).
  SampleTableWriter(JsonWriter& writer, std::span<const Field> fields);

  /// Whether rows go straight into the buffer.
  bool fast() const { return fast_; }

  /// The members of one row, written into room already claimed for the longest possible row.
  class RowText {
   public:
    void member(std::size_t index) {
      const std::string& text = table_->member_prefix_[index];
      const std::size_t skip = first_ ? 1 : 0;  // no comma before the first member
      std::memcpy(p_, text.data() + skip, text.size() - skip);
      p_ += text.size() - skip;
      first_ = false;
    }
    void sint(std::int64_t v) { p_ = write_signed_decimal(p_, v); }
    void uint(std::uint64_t v) { p_ = write_decimal(p_, v); }
    void f32(float v) {
      if (std::isfinite(v)) {
        p_ += format_json_double(static_cast<double>(v), p_);
      } else {
        std::memcpy(p_, "null", 4);
        p_ += 4;
      }
    }
    void wheels(const std::array<std::int32_t, 4>& values) {
      *p_++ = '[';
      for (std::size_t k = 0; k < values.size(); ++k) {
        const std::string& sep = table_->wheel_separator_;
        const std::size_t skip = k == 0 ? 1 : 0;
        std::memcpy(p_, sep.data() + skip, sep.size() - skip);
        p_ += sep.size() - skip;
        p_ = write_signed_decimal(p_, values[k]);
      }
      std::memcpy(p_, table_->wheel_close_.data(), table_->wheel_close_.size());
      p_ += table_->wheel_close_.size();
    }

   private:
    friend class SampleTableWriter;
    RowText(const SampleTableWriter* table, char* p) : table_(table), p_(p) {}
    const SampleTableWriter* table_;
    char* p_;
    bool first_ = true;
  };

  /// The same calls, made through the writer's ordinary interface.
  class SlowRow {
   public:
    void member(std::size_t index) { writer_->key(fields_[index].key); }
    void sint(std::int64_t v) { writer_->sint(v); }
    void uint(std::uint64_t v) { writer_->uint(v); }
    void f32(float v) { writer_->f32(v); }
    void wheels(const std::array<std::int32_t, 4>& values) {
      writer_->begin_array();
      for (std::int32_t v : values) writer_->sint(v);
      writer_->end_array();
    }

   private:
    friend class SampleTableWriter;
    SlowRow(JsonWriter* writer, std::span<const Field> fields) : writer_(writer), fields_(fields) {}
    JsonWriter* writer_;
    std::span<const Field> fields_;
  };

  RowText begin_row();
  void end_row(const RowText& text);
  SlowRow begin_slow_row();
  void end_slow_row();
  /// Ends the array.
  void end();

 private:
  JsonWriter& writer_;
  std::span<const Field> fields_;
  bool fast_ = false;
  bool any_row_ = false;
  std::size_t row_room_ = 0;                // the longest text one row can take
  std::vector<std::string> member_prefix_;  // ",", line break, indent, quoted name, ":" (+ space)
  std::string row_open_;                    // ",", line break, indent, "{"
  std::string row_close_;                   // line break, indent, "}"
  std::string wheel_separator_;             // ",", line break, indent of an element
  std::string wheel_close_;                 // line break, indent, "]"
};

}  // namespace telemetry
