// SPDX-License-Identifier: MIT
#pragma once
// Deterministic randomness for the generator. Everything random derives from the seed through
// keyed streams, so that one part of a recording (a lap, a channel, the track) draws the same
// numbers whatever the other parts did. Only integer hashing and plain arithmetic are used: the
// same seed gives the same bytes with every standard library.

#include <cmath>
#include <cstdint>
#include <string_view>

namespace ibtgen {

/// A 64-bit finaliser: every input bit affects every output bit.
constexpr std::uint64_t mix64(std::uint64_t x) {
  x ^= x >> 30;
  x *= 0xBF58476D1CE4E5B9ull;
  x ^= x >> 27;
  x *= 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

/// A tag text folded into 64 bits (FNV-1a).
constexpr std::uint64_t tag_hash(std::string_view tag) {
  std::uint64_t h = 0xCBF29CE484222325ull;
  for (char c : tag) h = (h ^ static_cast<unsigned char>(c)) * 0x100000001B3ull;
  return h;
}

/// The key of an independent stream: seed, a tag and an index (a lap, a channel, ...).
constexpr std::uint64_t stream_key(std::uint64_t seed, std::string_view tag,
                                   std::uint64_t index = 0) {
  return mix64(mix64(seed + 0x9E3779B97F4A7C15ull) ^
               mix64(tag_hash(tag) + index * 0xD1B54A32D192ED03ull));
}

/// Uniform in [0, 1), a pure function of key and n.
inline double hash01(std::uint64_t key, std::uint64_t n) {
  return static_cast<double>(mix64(key ^ mix64(n + 0x632BE59BD9B4E019ull)) >> 11) * 0x1.0p-53;
}

/// Uniform in [-1, 1), a pure function of key and n.
inline double hash_signed(std::uint64_t key, std::uint64_t n) {
  return 2.0 * hash01(key, n) - 1.0;
}

/// Noise in [-1, 1] that changes smoothly with x: random values at whole numbers, eased in between.
inline double smooth_noise(std::uint64_t key, double x) {
  const double f = std::floor(x);
  const double t = x - f;
  const auto n = static_cast<std::uint64_t>(static_cast<std::int64_t>(f));
  const double a = hash_signed(key, n);
  const double b = hash_signed(key, n + 1);
  return a + (b - a) * (t * t * (3.0 - 2.0 * t));
}

/// A range that a model parameter is drawn from, uniformly.
struct Interval {
  double lo, hi;
};

/// A sequential generator for one stream.
class Rng {
 public:
  explicit Rng(std::uint64_t key) : state_(key) {}
  std::uint64_t next() {
    state_ += 0x9E3779B97F4A7C15ull;
    return mix64(state_);
  }
  /// Uniform in [0, 1).
  double uniform() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }
  double uniform(double lo, double hi) { return lo + (hi - lo) * uniform(); }
  double uniform(Interval in) { return uniform(in.lo, in.hi); }
  /// Uniform integer in [lo, hi].
  int range(int lo, int hi) {
    const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(hi) - lo + 1);
    return lo + static_cast<int>(next() % span);
  }
  bool chance(double p) { return uniform() < p; }
  /// Roughly normal (sum of four uniforms), mean 0, standard deviation 1, bounded by +-3.5.
  double gauss() {
    double s = 0.0;
    for (int i = 0; i < 4; ++i) s += uniform();
    return (s - 2.0) * std::sqrt(3.0);
  }
  template <class T, std::size_t N>
  const T& pick(const T (&items)[N]) {
    return items[static_cast<std::size_t>(range(0, static_cast<int>(N) - 1))];
  }

 private:
  std::uint64_t state_;
};

}  // namespace ibtgen
