// SPDX-License-Identifier: MIT
#pragma once
// Sample tables: one object per record of a lap, described by two constexpr tables per document
// kind. The channel table says which channels are read, how, and into which member of the
// decoded record; the field table says, member by member of the sample object, its JSON key,
// where its value comes from, the scale, rounding and integer width of its encoding, when it is
// present, and where the encoded value is kept in the compact row. The same tables drive channel
// lookup, decoding, encoding and writing, so a key, its scale and its place in the text are
// stated once.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "telemetry/ibt_file.h"
#include "telemetry/json.h"
#include "telemetry/json_writer.h"
#include "telemetry/numeric.h"
#include "telemetry/result.h"
#include "telemetry/sample_table_writer.h"

namespace telemetry {

/// One channel to read and the member of its decoded record that receives the value.
/// Array members (four wheels) are addressed by the member's offset plus element * width.
struct ChannelField {
  std::string_view name;
  ChannelRead read;
  std::size_t value_offset;  // offsetof(RecordValues, member) + element * sizeof(element)
};

/// The type of a decoded value (follows from how it was read); ValueTypeOf lists the C++ types
/// in this order.
enum class ValueType : std::uint8_t { F32, F64, I32, U32, I8, Bool };

/// How a field's value is made from the decoded record.
enum class Encode : std::uint8_t {
  /// value x scale, rounded half away from zero, saturated into the row's integer width; integer
  /// values are copied (saturated) without scaling.
  Scaled,
  /// The speed form: roundf(value x 100) / 100 as a 32-bit float.
  Hundredths,
  /// Filled in by the caller (flags, positions known only once the lap is complete).
  ByCaller,
};

/// When a field appears in its sample object.
enum class Presence : std::uint8_t {
  Always,
  /// |value| > threshold.
  AbsAbove,
  /// value > threshold (so NaN and values at or below it leave the member out).
  Above,
  /// Any of the `count` values > threshold.
  AnyAbove,
  /// Decided by the caller (GPS coordinates, positions).
  ByCaller,
};

/// The storage of an encoded value in the row; decides its JSON form (signed, unsigned, float,
/// or an array of four signed integers); SlotType lists the C++ types in this order.
enum class Slot : std::uint8_t { I8, I16, I32, I64, U8, U32, F32, I32x4 };

struct SampleField {
  std::string_view key;
  Encode encode;
  ValueType source_type;
  std::size_t source_offset;  // offsetof(RecordValues, member)
  double scale;               // applied in the source's precision (32-bit values: as a float)
  Presence presence;
  float threshold;
  std::uint32_t presence_bit;  // 0 for fields that are always present
  Slot slot;
  std::size_t row_offset;  // offsetof(SampleRow, member)
  std::uint8_t count = 1;  // 4 for the wheel arrays
};

/// The vocabulary a field table is written in.
namespace field_table_terms {
using telemetry::ChannelField;
using telemetry::ChannelRead;
using telemetry::Encode;
using telemetry::Presence;
using telemetry::SampleField;
using telemetry::Slot;
using telemetry::ValueType;
}  // namespace field_table_terms

/// True when the keys are in strictly ascending byte order: the order of an object's members in
/// the text.
template <std::size_t N>
consteval bool keys_in_writer_order(const std::array<SampleField, N>& fields) {
  for (std::size_t i = 1; i < N; ++i) {
    if (!(fields[i - 1].key < fields[i].key)) return false;
  }
  return true;
}

/// True when every conditional field has a presence bit and no field that is always present has
/// one (fields decided together, such as a GPS pair, share their bit).
template <std::size_t N>
consteval bool presence_bits_assigned(const std::array<SampleField, N>& fields) {
  return std::ranges::all_of(fields, [](const SampleField& f) {
    return (f.presence == Presence::Always) == (f.presence_bit == 0);
  });
}

/// Reached by channel_index for a name its table lacks. It is not constexpr, so the constant
/// evaluation stops at the call and the compiler's error names it (a throw would do the same,
/// but builds without exceptions refuse a throw expression at all).
void no_such_channel_in_the_table();

/// The position of a channel in a table; a name the table lacks does not compile.
template <std::size_t N>
consteval std::size_t channel_index(const std::array<ChannelField, N>& table,
                                    std::string_view name) {
  for (std::size_t i = 0; i < N; ++i) {
    if (table[i].name == name) return i;
  }
  no_such_channel_in_the_table();
  return N;
}

/// The resolved channels of a table, in the table's order.
template <std::size_t N>
using ChannelHandles = std::array<ChannelHandle, N>;

/// Looks the channels up in the table's order; the first channel that does not fit in a record
/// ends the lookup with its error.
template <std::size_t N>
Result<ChannelHandles<N>> resolve_channels(const IbtFile& file,
                                           const std::array<ChannelField, N>& table) {
  ChannelHandles<N> handles{};
  for (std::size_t i = 0; i < N; ++i) {
    auto handle = resolve_channel(file, table[i].name, table[i].read);
    if (!handle) return Failure(std::move(handle).error());
    handles[i] = *handle;
  }
  return handles;
}

namespace detail {

template <class T, class Object>
inline T load_member(const Object& object, std::size_t offset) {
  T v;
  std::memcpy(&v, reinterpret_cast<const unsigned char*>(&object) + offset, sizeof(T));
  return v;
}

template <class T, class Object>
inline void store_member(Object& object, std::size_t offset, T v) {
  std::memcpy(reinterpret_cast<unsigned char*>(&object) + offset, &v, sizeof(T));
}

template <const auto& kTable, std::size_t I, class Values>
inline void decode_channel(RecordBytes record, const ChannelHandle& h, Values& values) {
  constexpr ChannelField f = kTable[I];
  if constexpr (f.read == ChannelRead::F32) {
    store_member(values, f.value_offset, read_f32(record, h));
  } else if constexpr (f.read == ChannelRead::F64) {
    store_member(values, f.value_offset, read_f64(record, h));
  } else if constexpr (f.read == ChannelRead::F64Raw) {
    store_member(values, f.value_offset, read_f64_raw(record, h));
  } else if constexpr (f.read == ChannelRead::I32) {
    store_member(values, f.value_offset, read_i32(record, h));
  } else if constexpr (f.read == ChannelRead::I8) {
    store_member(values, f.value_offset, read_i8(record, h));
  } else {
    store_member(values, f.value_offset, read_bool(record, h));
  }
}

/// The C++ type a slot stores (per element for the wheel arrays), in the order of Slot.
template <Slot kSlot>
using SlotType =
    std::tuple_element_t<static_cast<std::size_t>(kSlot),
                         std::tuple<std::int8_t, std::int16_t, std::int32_t, std::int64_t,
                                    std::uint8_t, std::uint32_t, float, std::int32_t>>;

/// The C++ type of a decoded value, in the order of ValueType.
template <ValueType kType>
using ValueTypeOf =
    std::tuple_element_t<static_cast<std::size_t>(kType),
                         std::tuple<float, double, std::int32_t, std::uint32_t, std::int8_t, bool>>;

static_assert(std::is_same_v<SlotType<Slot::I32x4>, std::int32_t> &&
                  std::is_same_v<SlotType<Slot::F32>, float> &&
                  std::is_same_v<ValueTypeOf<ValueType::Bool>, bool>,
              "the type lists follow the order of the enumerators");

/// One value of field I, encoded into the integer type of its slot.
template <const auto& kFields, std::size_t I, class Int, class Value>
inline Int encode_value(Value v) {
  constexpr SampleField f = kFields[I];
  if constexpr (std::is_integral_v<Value>) {
    if constexpr (sizeof(Value) <= sizeof(Int) && std::is_signed_v<Value> == std::is_signed_v<Int>)
      return static_cast<Int>(v);
    else
      return saturate_cast<Int>(static_cast<double>(v));
  } else {
    return saturate_cast<Int>(round_half_away(v * static_cast<Value>(f.scale)));
  }
}

template <const auto& kFields, std::size_t I, class Value>
inline bool value_present(Value v) {
  constexpr SampleField f = kFields[I];
  if constexpr (f.presence == Presence::AbsAbove) {
    return std::fabs(v) > static_cast<Value>(f.threshold);
  } else {
    return v > static_cast<Value>(f.threshold);
  }
}

template <const auto& kFields, std::size_t I, class Values, class Row>
inline void encode_field(const Values& values, Row& row) {
  constexpr SampleField f = kFields[I];
  using Value = ValueTypeOf<f.source_type>;
  using Stored = SlotType<f.slot>;
  if constexpr (f.encode == Encode::ByCaller) {
    return;
  } else if constexpr (f.encode == Encode::Hundredths) {
    const auto v = load_member<float>(values, f.source_offset);
    store_member(row, f.row_offset, round_to_hundredths(v));
  } else {
    constexpr bool kConditional = f.presence == Presence::AbsAbove ||
                                  f.presence == Presence::Above || f.presence == Presence::AnyAbove;
    bool present = false;
    for (std::size_t k = 0; k < f.count; ++k) {
      const auto v = load_member<Value>(values, f.source_offset + k * sizeof(Value));
      store_member(row, f.row_offset + k * sizeof(Stored), encode_value<kFields, I, Stored>(v));
      if constexpr (kConditional) present = present || value_present<kFields, I>(v);
    }
    if constexpr (kConditional) {
      if (present) row.present |= f.presence_bit;
    }
  }
}

template <const auto& kFields, std::size_t I, class Row, class Text>
inline void write_field(const Row& row, Text& text) {
  constexpr SampleField f = kFields[I];
  using Stored = SlotType<f.slot>;
  if constexpr (f.presence_bit != 0) {
    if ((row.present & f.presence_bit) == 0) return;
  }
  text.member(I);
  if constexpr (f.slot == Slot::I32x4) {
    std::array<std::int32_t, 4> v;
    std::memcpy(v.data(), reinterpret_cast<const unsigned char*>(&row) + f.row_offset, sizeof v);
    text.wheels(v);
  } else if constexpr (f.slot == Slot::F32) {
    text.f32(load_member<float>(row, f.row_offset));
  } else if constexpr (std::is_signed_v<Stored>) {
    text.sint(load_member<Stored>(row, f.row_offset));
  } else {
    text.uint(load_member<Stored>(row, f.row_offset));
  }
}

template <const auto& kFields, class Row, class Text, std::size_t... I>
inline void write_row(const Row& row, Text& text, std::index_sequence<I...> /*fields*/) {
  (write_field<kFields, I>(row, text), ...);
}

}  // namespace detail

/// Reads one record into the decoded values; absent channels read as 0.
template <const auto& kChannels, class Values>
inline Values decode_record(RecordBytes record,
                            const ChannelHandles<std::size(kChannels)>& handles) {
  Values values{};
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    (detail::decode_channel<kChannels, I>(record, handles[I], values), ...);
  }
  (std::make_index_sequence<std::size(kChannels)>{});
  return values;
}

/// Encodes the table's fields of one decoded record (all but those the caller fills in), with the
/// presence bits of the conditional ones.
template <const auto& kFields, class Row, class Values>
inline Row encode_row(const Values& values) {
  Row row{};
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    (detail::encode_field<kFields, I>(values, row), ...);
  }
  (std::make_index_sequence<std::size(kFields)>{});
  return row;
}

/// The table writer's view of a field table: each member's key and the JSON form of its value.
template <const auto& kFields>
inline constexpr auto sample_table_layout = [] {
  std::array<SampleTableWriter::Field, std::size(kFields)> layout{};
  for (std::size_t i = 0; i < layout.size(); ++i) {
    const Slot slot = kFields[i].slot;
    layout[i] = SampleTableWriter::Field{
        kFields[i].key, slot == Slot::F32     ? SampleTableWriter::ValueForm::Float
                        : slot == Slot::I32x4 ? SampleTableWriter::ValueForm::FourIntegers
                                              : SampleTableWriter::ValueForm::Integer};
  }
  return layout;
}();

/// Writes rows as a JSON array of sample objects, members in the table's (key) order, leaving out
/// the members whose presence bit is clear.
template <const auto& kFields, class Row>
void write_sample_table(JsonWriter& writer, std::span<const Row> rows) {
  static constexpr std::size_t kCount = std::size(kFields);
  SampleTableWriter table(writer, sample_table_layout<kFields>);
  if (table.fast()) {
    for (const Row& row : rows) {
      SampleTableWriter::RowText text = table.begin_row();
      detail::write_row<kFields>(row, text, std::make_index_sequence<kCount>{});
      table.end_row(text);
    }
  } else {
    for (const Row& row : rows) {
      SampleTableWriter::SlowRow text = table.begin_slow_row();
      detail::write_row<kFields>(row, text, std::make_index_sequence<kCount>{});
      table.end_slow_row();
    }
  }
  table.end();
}

/// A lap's rows as a JSON value: written as the sample table of kFields.
template <const auto& kFields, class Row>
class SampleTableValue final : public JsonCustom {
 public:
  explicit SampleTableValue(std::vector<Row> rows) : rows_(std::move(rows)) {}
  void write(JsonWriter& writer) const override {
    write_sample_table<kFields>(writer, std::span<const Row>(rows_));
  }

 private:
  std::vector<Row> rows_;
};

/// A record carries a GPS position when neither coordinate is 0.0 (an inequality, not a range
/// test: a coordinate that is not a number counts as present).
inline bool is_gps_record(double lat, double lon) {
  return lat != 0.0 && lon != 0.0;
}

}  // namespace telemetry
