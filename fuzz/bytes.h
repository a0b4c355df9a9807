// SPDX-License-Identifier: MIT
#pragma once
// The fuzz input: bytes, and a reader that takes values from their front.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

namespace ibtfuzz {

using Bytes = std::span<const std::uint8_t>;

/// The bytes as text.
inline std::string_view as_text(Bytes bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

/// Takes bytes and values from the front of the input; past its end every read gives zeros.
class ByteReader {
 public:
  explicit ByteReader(Bytes bytes) : bytes_(bytes) {}
  bool empty() const { return pos_ >= bytes_.size(); }
  std::uint8_t byte() { return empty() ? 0 : bytes_[pos_++]; }
  /// The next sizeof(T) bytes as a T (any bit pattern must be a valid T).
  template <class T>
  T value() {
    unsigned char raw[sizeof(T)] = {};
    const std::size_t n = std::min(sizeof raw, bytes_.size() - pos_);
    if (n > 0) std::memcpy(raw, bytes_.data() + pos_, n);
    pos_ += n;
    T v;
    std::memcpy(&v, raw, sizeof v);
    return v;
  }

 private:
  Bytes bytes_;
  std::size_t pos_ = 0;
};

}  // namespace ibtfuzz
