// SPDX-License-Identifier: MIT
#pragma once
// Sample tables: one object per record of a lap, described by two constexpr tables per document
// kind. The channel table says which channels are read, how, and into which member of the
// decoded record; the field table says, member by member of the sample object, its JSON key,
// where its value comes from, the scale and rounding of its encoding, when it is present, and
// where the encoded value is kept in the compact row. The same tables drive channel lookup,
// decoding, encoding and writing, so a key, its scale and its place in the text are stated once.
// Members are named by pointer to member: their types (the integer width of an encoded value,
// the JSON form it is written in) follow from the records, and a read or an encoding that does
// not fit its member is a compile error.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "ibt/ibt_file.h"
#include "ibt/json.h"
#include "ibt/json_writer.h"
#include "ibt/result.h"
#include "telemetry/numeric.h"
#include "telemetry/sample_table_writer.h"

namespace ibt {

/// A member of a decoded record or of an encoded row, named by pointer to member, so its type
/// follows from the member itself; `element` picks one value of a wheel array (channels only).
template <class Object>
struct Member {
  using Pointer =
      std::variant<float Object::*, double Object::*, std::int8_t Object::*, std::int16_t Object::*,
                   std::int32_t Object::*, std::int64_t Object::*, std::uint8_t Object::*,
                   std::uint32_t Object::*, bool Object::*, std::array<float, 4> Object::*,
                   std::array<std::int32_t, 4> Object::*>;

  constexpr Member() = default;
  template <class T>
  constexpr Member(T Object::*member, std::uint8_t element_index = 0)  // NOLINT: implicit
      : pointer(member), element(element_index) {}

  Pointer pointer{};
  std::uint8_t element = 0;
};

/// One channel to read and the member of its decoded record that receives the value. The read
/// must give the member's type (the element's, for a wheel array): anything else does not
/// compile.
template <class Values>
struct ChannelField {
  std::string_view name;
  ChannelRead read;
  Member<Values> target;
};

/// How a field's value is made from the decoded record.
enum class Encode : std::uint8_t {
  /// value x scale, rounded half away from zero, saturated into the row member's integer type;
  /// integer values are copied (saturated) without scaling. A wheel array encodes into a wheel
  /// array.
  Scaled,
  /// The speed form: roundf(value x 100) / 100, from a float member into a float member.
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
  /// Any of the four values of a wheel array > threshold.
  AnyAbove,
  /// Decided by the caller (GPS coordinates, positions).
  ByCaller,
};

/// One member of a sample object: its key, the decoded value it comes from, how it is encoded
/// and when it is present, and the row member that keeps the encoded value. The row member's
/// type decides the JSON form: a float, four signed integers (a wheel array), or an integer.
template <class Values, class Row>
struct SampleField {
  using ValuesType = Values;
  using RowType = Row;

  std::string_view key;
  Encode encode;
  Member<Values> source;  // none for fields the caller fills in
  double scale;           // applied in the source's precision (32-bit values: as a float)
  Presence presence;
  float threshold;
  std::uint32_t presence_bit;  // 0 for fields that are always present
  Member<Row> row;
};

/// The vocabulary a field table is written in.
namespace field_table_terms {
using ibt::ChannelRead;
using ibt::Encode;
using ibt::Member;
using ibt::Presence;
}  // namespace field_table_terms

/// True when the keys are in strictly ascending byte order: the order of an object's members in
/// the text.
template <class Field, std::size_t N>
consteval bool keys_in_writer_order(const std::array<Field, N>& fields) {
  for (std::size_t i = 1; i < N; ++i) {
    if (!(fields[i - 1].key < fields[i].key)) return false;
  }
  return true;
}

/// True when every conditional field has a presence bit and no field that is always present has
/// one (fields decided together, such as a GPS pair, share their bit).
template <class Field, std::size_t N>
consteval bool presence_bits_assigned(const std::array<Field, N>& fields) {
  return std::ranges::all_of(fields, [](const Field& f) {
    return (f.presence == Presence::Always) == (f.presence_bit == 0);
  });
}

/// Reached by channel_index for a name its table lacks. It is not constexpr, so the constant
/// evaluation stops at the call and the compiler's error names it (a throw would do the same,
/// but builds without exceptions refuse a throw expression at all).
void no_such_channel_in_the_table();

/// The position of a channel in a table; a name the table lacks does not compile.
template <class Values, std::size_t N>
consteval std::size_t channel_index(const std::array<ChannelField<Values>, N>& table,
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
template <class Values, std::size_t N>
Result<ChannelHandles<N>> resolve_channels(const IbtFile& file,
                                           const std::array<ChannelField<Values>, N>& table) {
  ChannelHandles<N> handles{};
  for (std::size_t i = 0; i < N; ++i) {
    auto handle = resolve_channel(file, table[i].name, table[i].read);
    if (!handle) return Failure(std::move(handle).error());
    handles[i] = *handle;
  }
  return handles;
}

namespace detail {

template <class Pointer>
struct PointedTo;
template <class T, class Object>
struct PointedTo<T Object::*> {
  using type = T;
};

/// The type of a member, from the index of its pointer's alternative.
template <class Object, std::size_t kAlternative>
using MemberType = typename PointedTo<
    std::variant_alternative_t<kAlternative, typename Member<Object>::Pointer>>::type;

template <class T>
inline constexpr bool kIsWheelArray = false;
template <class T>
inline constexpr bool kIsWheelArray<std::array<T, 4>> = true;

/// A wheel array's element type; any other type itself.
template <class T>
struct ElementOf {
  using type = T;
};
template <class T>
struct ElementOf<std::array<T, 4>> {
  using type = T;
};

/// The C++ type a channel read gives.
template <ChannelRead kRead>
using ReadType = std::conditional_t<
    kRead == ChannelRead::F32, float,
    std::conditional_t<
        kRead == ChannelRead::F64 || kRead == ChannelRead::F64Raw, double,
        std::conditional_t<kRead == ChannelRead::I32, std::int32_t,
                           std::conditional_t<kRead == ChannelRead::I8, std::int8_t, bool>>>>;

template <ChannelRead kRead>
inline ReadType<kRead> read_channel(RecordBytes record, const ChannelHandle& h) {
  if constexpr (kRead == ChannelRead::F32) {
    return read_f32(record, h);
  } else if constexpr (kRead == ChannelRead::F64) {
    return read_f64(record, h);
  } else if constexpr (kRead == ChannelRead::F64Raw) {
    return read_f64_raw(record, h);
  } else if constexpr (kRead == ChannelRead::I32) {
    return read_i32(record, h);
  } else if constexpr (kRead == ChannelRead::I8) {
    return read_i8(record, h);
  } else {
    return read_bool(record, h);
  }
}

template <const auto& kTable, std::size_t I, class Values>
inline void decode_channel(RecordBytes record, const ChannelHandle& h, Values& values) {
  constexpr Member<Values> kTarget = kTable[I].target;
  using Target = MemberType<Values, kTarget.pointer.index()>;
  constexpr auto kPointer = std::get<Target Values::*>(kTarget.pointer);
  constexpr ChannelRead kRead = kTable[I].read;
  static_assert(std::is_same_v<typename ElementOf<Target>::type, ReadType<kRead>>,
                "the channel's read does not give the type of the member it fills");
  if constexpr (kIsWheelArray<Target>) {
    (values.*kPointer)[kTarget.element] = read_channel<kRead>(record, h);
  } else {
    values.*kPointer = read_channel<kRead>(record, h);
  }
}

/// One value of field I, encoded into the integer type of its row member.
template <const auto& kFields, std::size_t I, class Int, class Value>
inline Int encode_value(Value v) {
  if constexpr (std::is_integral_v<Value>) {
    if constexpr (sizeof(Value) <= sizeof(Int) && std::is_signed_v<Value> == std::is_signed_v<Int>)
      return static_cast<Int>(v);
    else
      return saturate_cast<Int>(static_cast<double>(v));
  } else {
    return saturate_cast<Int>(round_half_away(v * static_cast<Value>(kFields[I].scale)));
  }
}

template <const auto& kFields, std::size_t I, class Value>
inline bool value_present(Value v) {
  constexpr auto f = kFields[I];
  if constexpr (f.presence == Presence::AbsAbove) {
    return std::fabs(v) > static_cast<Value>(f.threshold);
  } else {
    return v > static_cast<Value>(f.threshold);
  }
}

template <const auto& kFields, std::size_t I, class Values, class Row>
inline void encode_field(const Values& values, Row& row) {
  constexpr Encode kEncode = kFields[I].encode;
  if constexpr (kEncode == Encode::ByCaller) {
    return;
  } else {
    constexpr Member<Values> kSource = kFields[I].source;
    constexpr Member<Row> kRow = kFields[I].row;
    using Source = MemberType<Values, kSource.pointer.index()>;
    using Stored = MemberType<Row, kRow.pointer.index()>;
    constexpr auto kSourcePointer = std::get<Source Values::*>(kSource.pointer);
    constexpr auto kRowPointer = std::get<Stored Row::*>(kRow.pointer);
    if constexpr (kEncode == Encode::Hundredths) {
      static_assert(std::is_same_v<Source, float> && std::is_same_v<Stored, float>,
                    "the speed form encodes a float member into a float member");
      row.*kRowPointer = round_to_hundredths(values.*kSourcePointer);
    } else {
      using Value = typename ElementOf<Source>::type;
      using Int = typename ElementOf<Stored>::type;
      static_assert(kIsWheelArray<Source> == kIsWheelArray<Stored>,
                    "a wheel array encodes into a wheel array, a single value into one");
      static_assert(std::is_arithmetic_v<Value> && !std::is_same_v<Value, bool>,
                    "a scaled field's source must be a number");
      static_assert(std::is_integral_v<Int> && !std::is_same_v<Int, bool>,
                    "a scaled field keeps an integer in its row member");
      constexpr Presence kPresence = kFields[I].presence;
      constexpr bool kConditional = kPresence == Presence::AbsAbove ||
                                    kPresence == Presence::Above || kPresence == Presence::AnyAbove;
      static_assert((kPresence == Presence::AnyAbove) == kIsWheelArray<Source> ||
                        kPresence == Presence::Always || kPresence == Presence::ByCaller,
                    "any-above presence is for wheel arrays, the other tests for single values");
      bool present = false;
      if constexpr (kIsWheelArray<Source>) {
        for (std::size_t k = 0; k < 4; ++k) {
          const Value v = (values.*kSourcePointer)[k];
          (row.*kRowPointer)[k] = encode_value<kFields, I, Int>(v);
          if constexpr (kConditional) present = present || value_present<kFields, I>(v);
        }
      } else {
        const Value v = values.*kSourcePointer;
        row.*kRowPointer = encode_value<kFields, I, Int>(v);
        if constexpr (kConditional) present = value_present<kFields, I>(v);
      }
      if constexpr (kConditional) {
        constexpr std::uint32_t kBit = kFields[I].presence_bit;
        if (present) row.present |= kBit;
      }
    }
  }
}

template <const auto& kFields, std::size_t I, class Row, class Text>
inline void write_field(const Row& row, Text& text) {
  constexpr Member<Row> kRow = kFields[I].row;
  using Stored = MemberType<Row, kRow.pointer.index()>;
  constexpr auto kPointer = std::get<Stored Row::*>(kRow.pointer);
  if constexpr (kFields[I].presence_bit != 0) {
    if ((row.present & kFields[I].presence_bit) == 0) return;
  }
  text.member(I);
  if constexpr (std::is_same_v<Stored, std::array<std::int32_t, 4>>) {
    text.wheels(row.*kPointer);
  } else if constexpr (std::is_same_v<Stored, float>) {
    text.f32(row.*kPointer);
  } else if constexpr (std::is_signed_v<Stored>) {
    text.sint(row.*kPointer);
  } else {
    text.uint(row.*kPointer);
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
    using Row = typename std::remove_cvref_t<decltype(kFields[i])>::RowType;
    const auto& row = kFields[i].row.pointer;
    layout[i] = SampleTableWriter::Field{
        kFields[i].key, std::holds_alternative<float Row::*>(row)
                            ? SampleTableWriter::ValueForm::Float
                        : std::holds_alternative<std::array<std::int32_t, 4> Row::*>(row)
                            ? SampleTableWriter::ValueForm::FourIntegers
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

}  // namespace ibt
