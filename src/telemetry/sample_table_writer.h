// SPDX-License-Identifier: MIT
#pragma once
// The text of a table of sample objects, appended straight into a JsonWriter's buffer: the
// separators, line breaks, indents and member names of every member are prepared once per table,
// so that each row costs one room check and a copy per member. Rows that could not fit the
// buffer at once (a very deep indent) go through the writer's ordinary calls instead; the text
// is the same either way.

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ibt/json_writer.h"
#include "telemetry/float_text.h"
#include "telemetry/int_text.h"

namespace ibt {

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
  [[nodiscard]] bool fast() const { return fast_; }

  /// A short piece of text copied as one fixed-size block (the room claimed for a row has
  /// space behind it for the part of a block beyond the text).
  struct Piece {
    static constexpr std::size_t kSize = 32;
    std::array<char, kSize> text{};
    std::size_t length = 0;
  };

  /// The JSON text of recently written 32-bit floats, by bit pattern: the rounded speeds of a
  /// session repeat, and their shortest digits are the costly part of a row.
  struct FloatTextCache {
    static constexpr std::size_t kSlots = 16384;
    struct Slot {
      std::uint32_t bits = 0xFFFFFFFFu;  // a NaN pattern: NaN is never cached
      std::uint8_t length = 0;
      std::array<char, 27> text{};
    };
    std::array<Slot, kSlots> slots;
  };

  /// The members of one row, written into room already claimed for the longest possible row.
  class RowText {
   public:
    void member(std::size_t index) {
      // No comma before the first member.
      put_block(table_->member_prefix_[index], first_ ? 1 : 0);
      first_ = false;
    }
    void sint(std::int64_t v) { p_ = write_signed_decimal(p_, v); }
    void uint(std::uint64_t v) { p_ = write_decimal(p_, v); }
    void f32(float v) {
      if (!std::isfinite(v)) {
        std::memcpy(p_, "null", 4);
        p_ += 4;
        return;
      }
      std::uint32_t bits;
      std::memcpy(&bits, &v, sizeof bits);
      FloatTextCache::Slot& slot =
          table_->float_cache_->slots[(bits * 2654435769u) >> 18 & (FloatTextCache::kSlots - 1)];
      if (slot.bits != bits) {
        const std::size_t n = format_json_double(static_cast<double>(v), p_);
        if (n <= slot.text.size()) {
          std::memcpy(slot.text.data(), p_, n);
          slot.length = static_cast<std::uint8_t>(n);
          slot.bits = bits;
        }
        p_ += n;
        return;
      }
      std::memcpy(p_, slot.text.data(), slot.text.size());
      p_ += slot.length;
    }
    void wheels(const std::array<std::int32_t, 4>& values) {
      *p_++ = '[';
      for (std::size_t k = 0; k < values.size(); ++k) {
        put_block(table_->wheel_separator_, k == 0 ? 1 : 0);
        p_ = write_signed_decimal(p_, values[k]);
      }
      put_block(table_->wheel_close_, 0);
    }

   private:
    friend class SampleTableWriter;
    RowText(const SampleTableWriter* table, char* p) : table_(table), p_(p) {}
    void put_block(const Piece& piece, std::size_t skip) {
      std::memcpy(p_, piece.text.data() + skip, Piece::kSize - 1);
      p_ += piece.length - skip;
    }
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
  std::size_t row_room_ = 0;               // the longest text one row can take, with block slack
  std::vector<Piece> member_prefix_;       // ",", line break, indent, quoted name, ":" (+ space)
  Piece row_open_;                         // ",", line break, indent, "{"
  Piece row_close_;                        // line break, indent, "}"
  Piece wheel_separator_;                  // ",", line break, indent of an element
  Piece wheel_close_;                      // line break, indent, "]"
  FloatTextCache* float_cache_ = nullptr;  // one per thread, kept from table to table
};

}  // namespace ibt
