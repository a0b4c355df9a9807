// SPDX-License-Identifier: MIT
// Sine and cosine, correctly rounded, from double operations alone.
//
// Method: the argument is reduced exactly to r = x - q * pi/2 with |r| <= pi/4, using the bits of
// 2/pi as a big integer (x * 2/pi is formed in 32-bit limbs, so even 1e300 keeps 200 bits of its
// fraction); r is kept as a sum of two doubles. The Taylor series of sin r or cos r is then summed
// in double-double arithmetic (products split by Veltkamp and Dekker, not by a fused multiply-add,
// which not every build has) to about 100 bits and rounded to double once.
//
// The constants below come from tools/trig-constants (integer and rational arithmetic only).

#include "telemetry/trig.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>

namespace ibt {
namespace {

// 2/pi = sum of kTwoOverPi[j] * 2^(-32 (j + 1)).
constexpr std::array<std::uint32_t, 48> kTwoOverPi = {
    0xA2F9836E, 0x4E441529, 0xFC2757D1, 0xF534DDC0, 0xDB629599, 0x3C439041, 0xFE5163AB, 0xDEBBC561,
    0xB7246E3A, 0x424DD2E0, 0x06492EEA, 0x09D1921C, 0xFE1DEB1C, 0xB129A73E, 0xE88235F5, 0x2EBB4484,
    0xE99C7026, 0xB45F7E41, 0x3991D639, 0x835339F4, 0x9C845F8B, 0xBDF9283B, 0x1FF897FF, 0xDE05980F,
    0xEF2F118B, 0x5A0A6D1F, 0x6D367ECF, 0x27CB09B7, 0x4F463F66, 0x9E5FEA2D, 0x7527BAC7, 0xEBE5F17B,
    0x3D0739F7, 0x8A5292EA, 0x6BFB5FB1, 0x1F8D5D08, 0x56033046, 0xFC7B6BAB, 0xF0CFBC20, 0x9AF4361D,
    0xA9E39161, 0x5EE61B08, 0x6599855F, 0x14A06840, 0x8DFFD880, 0x4D732731, 0x06061556, 0xCA73A8C9,
};

// pi/2 = kHalfPi[0] + kHalfPi[1] + kHalfPi[2], each the double nearest what is left.
constexpr std::array<double, 3> kHalfPi = {0x1.921fb54442d18p+0, 0x1.1a62633145c07p-54,
                                           -0x1.f1976b7ed8fbcp-110};

struct DoubleDouble {
  double hi;
  double lo;
};

// 1/n! for n = 2, 3, ..., 33, each as hi + lo.
constexpr std::array<DoubleDouble, 32> kInverseFactorial = {{
    {0x1.0000000000000p-1, 0x0.0p+0},                   // 1/2!
    {0x1.5555555555555p-3, 0x1.5555555555555p-57},      // 1/3!
    {0x1.5555555555555p-5, 0x1.5555555555555p-59},      // 1/4!
    {0x1.1111111111111p-7, 0x1.1111111111111p-63},      // 1/5!
    {0x1.6c16c16c16c17p-10, -0x1.f49f49f49f49fp-65},    // 1/6!
    {0x1.a01a01a01a01ap-13, 0x1.a01a01a01a01ap-73},     // 1/7!
    {0x1.a01a01a01a01ap-16, 0x1.a01a01a01a01ap-76},     // 1/8!
    {0x1.71de3a556c734p-19, -0x1.c154f8ddc6c00p-73},    // 1/9!
    {0x1.27e4fb7789f5cp-22, 0x1.cbbc05b4fa99ap-76},     // 1/10!
    {0x1.ae64567f544e4p-26, -0x1.c062e06d1f209p-80},    // 1/11!
    {0x1.1eed8eff8d898p-29, -0x1.2aec959e14c06p-83},    // 1/12!
    {0x1.6124613a86d09p-33, 0x1.f28e0cc748ebep-87},     // 1/13!
    {0x1.93974a8c07c9dp-37, 0x1.05d6f8a2efd1fp-92},     // 1/14!
    {0x1.ae7f3e733b81fp-41, 0x1.1d8656b0ee8cbp-97},     // 1/15!
    {0x1.ae7f3e733b81fp-45, 0x1.1d8656b0ee8cbp-101},    // 1/16!
    {0x1.952c77030ad4ap-49, 0x1.ac981465ddc6cp-103},    // 1/17!
    {0x1.6827863b97d97p-53, 0x1.eec01221a8b0bp-107},    // 1/18!
    {0x1.2f49b46814157p-57, 0x1.2650f61dbdcb4p-112},    // 1/19!
    {0x1.e542ba4020225p-62, 0x1.ea72b4afe3c2fp-120},    // 1/20!
    {0x1.71b8ef6dcf572p-66, -0x1.d043ae40c4647p-120},   // 1/21!
    {0x1.0ce396db7f853p-70, -0x1.aebcdbd20331cp-124},   // 1/22!
    {0x1.761b41316381ap-75, -0x1.3423c7d91404fp-130},   // 1/23!
    {0x1.f2cf01972f578p-80, -0x1.9ada5fcc1ab14p-135},   // 1/24!
    {0x1.3f3ccdd165fa9p-84, -0x1.58ddadf344487p-139},   // 1/25!
    {0x1.88e85fc6a4e5ap-89, -0x1.71c37ebd16540p-143},   // 1/26!
    {0x1.d1ab1c2dccea3p-94, 0x1.054d0c78aea14p-149},    // 1/27!
    {0x1.0a18a2635085dp-98, 0x1.b9e2e28e1aa54p-153},    // 1/28!
    {0x1.259f98b4358adp-103, 0x1.eaf8c39dd9bc5p-157},   // 1/29!
    {0x1.3932c5047d60ep-108, 0x1.832b7b530a627p-162},   // 1/30!
    {0x1.434d2e783f5bcp-113, 0x1.0b87b91be9affp-167},   // 1/31!
    {0x1.434d2e783f5bcp-118, 0x1.0b87b91be9affp-172},   // 1/32!
    {0x1.3981254dd0d52p-123, -0x1.2b1f4c8015a2fp-177},  // 1/33!
}};

constexpr DoubleDouble inverse_factorial(int n) {
  return kInverseFactorial[static_cast<std::size_t>(n - 2)];
}

// a + b exactly, for |a| >= |b|.
DoubleDouble fast_two_sum(double a, double b) {
  const double s = a + b;
  return {s, b - (s - a)};
}

// a + b exactly.
DoubleDouble two_sum(double a, double b) {
  const double s = a + b;
  const double bb = s - a;
  return {s, (a - (s - bb)) + (b - bb)};
}

// a as the sum of two halves of 26 bits each (Veltkamp); |a| is far below the overflow bound here.
DoubleDouble split(double a) {
  const double t = 134217729.0 * a;  // 2^27 + 1
  const double hi = t - (t - a);
  return {hi, a - hi};
}

// a * b exactly (Dekker).
DoubleDouble two_prod(double a, double b) {
  const double p = a * b;
  const DoubleDouble as = split(a);
  const DoubleDouble bs = split(b);
  return {p, (((as.hi * bs.hi - p) + as.hi * bs.lo) + as.lo * bs.hi) + as.lo * bs.lo};
}

DoubleDouble add(DoubleDouble a, DoubleDouble b) {
  DoubleDouble s = two_sum(a.hi, b.hi);
  const DoubleDouble t = two_sum(a.lo, b.lo);
  s = fast_two_sum(s.hi, s.lo + t.hi);
  return fast_two_sum(s.hi, s.lo + t.lo);
}

DoubleDouble mul(DoubleDouble a, DoubleDouble b) {
  const DoubleDouble p = two_prod(a.hi, b.hi);
  return fast_two_sum(p.hi, p.lo + (a.hi * b.lo + a.lo * b.hi));
}

DoubleDouble negate(DoubleDouble a) {
  return {-a.hi, -a.lo};
}

// 1/n!, negative where n/2 is odd: the coefficients of the series of sin and cos.
DoubleDouble series_coefficient(int n) {
  const DoubleDouble c = inverse_factorial(n);
  return ((n / 2) % 2 == 1) ? negate(c) : c;
}

// The sum of series_coefficient(n) * r2^((n - lowest) / 2) for n = lowest, lowest + 2, ...,
// highest, by Horner's rule. The terms from `lowest_plain` up lie more than 60 bits below the
// result in every use here: they are summed in plain double arithmetic, which halves the time.
DoubleDouble alternating_series(DoubleDouble r2, int lowest, int highest, int lowest_plain) {
  double tail = series_coefficient(highest).hi;
  int n = highest - 2;
  for (; n >= lowest_plain; n -= 2) tail = tail * r2.hi + series_coefficient(n).hi;
  DoubleDouble sum = {tail, 0.0};
  for (; n >= lowest; n -= 2) sum = add(mul(sum, r2), series_coefficient(n));
  return sum;
}

// sin r for |r| <= pi/4: r + r^3 * (-1/3! + r^2 * (1/5! - r^2 * (...1/31!))). The term in r^19
// is below 2^-63 of the result.
DoubleDouble sin_kernel(DoubleDouble r) {
  const DoubleDouble r2 = mul(r, r);
  return add(r, mul(mul(r, r2), alternating_series(r2, 3, 31, 19)));
}

// cos r for |r| <= pi/4: 1 + r^2 * (-1/2! + r^2 * (1/4! - r^2 * (...1/32!))). The term in r^20
// is below 2^-68 of the result.
DoubleDouble cos_kernel(DoubleDouble r) {
  const DoubleDouble r2 = mul(r, r);
  return add({1.0, 0.0}, mul(r2, alternating_series(r2, 2, 32, 20)));
}

// x * 2/pi as a fixed-point number in 32-bit limbs, least significant first.
constexpr int kWindowWords = 9;                  // words of 2/pi multiplied
constexpr int kProductLimbs = kWindowWords + 2;  // the 53-bit mantissa takes two limbs
using Limbs = std::array<std::uint32_t, kProductLimbs>;

std::uint32_t limb_at(const Limbs& p, int i) {
  return (i >= 0 && i < kProductLimbs) ? p[static_cast<std::size_t>(i)] : 0;
}

// Bits [pos, pos + 64) of p; bits outside p are zero.
std::uint64_t bits_at(const Limbs& p, int pos) {
  const int index = (pos >= 0) ? pos / 32 : -((31 - pos) / 32);
  const int offset = pos - 32 * index;
  const std::uint64_t a = limb_at(p, index);
  const std::uint64_t b = limb_at(p, index + 1);
  const std::uint64_t c = limb_at(p, index + 2);
  if (offset == 0) return a | (b << 32);
  return (a >> offset) | (b << (32 - offset)) | (c << (64 - offset));
}

struct Reduced {
  DoubleDouble r;     // x - quadrant * pi/2, |r| <= pi/4 (a hair more for the rounding)
  unsigned quadrant;  // modulo 4
};

// |x| reduced by pi/2, for finite x > pi/4.
Reduced reduce(double x) {
  const auto bits = std::bit_cast<std::uint64_t>(x);
  const std::uint64_t mantissa = (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
  const int exponent = static_cast<int>(bits >> 52) - 1075;  // x = mantissa * 2^exponent

  // Words of 2/pi before `first` only add multiples of 4 to x * 2/pi: they are left out.
  const int first = (exponent - 2 >= 32) ? (exponent - 2) / 32 : 0;
  const int shift = exponent - 32 * (first + 1);  // the first word's product has weight 2^shift

  // product = mantissa * (the window of 2/pi as one integer); x * 2/pi = product * 2^-point.
  Limbs product{};
  const std::uint64_t m[2] = {mantissa & 0xFFFFFFFFu, mantissa >> 32};
  const auto last_word = static_cast<std::size_t>(first + kWindowWords - 1);
  for (std::size_t k = 0; k < kWindowWords; ++k) {
    const std::uint64_t word = kTwoOverPi[last_word - k];
    std::uint64_t carry = 0;
    for (std::size_t i = 0; i < 2; ++i) {
      const std::size_t at = k + i;
      // 32 x 32 bits plus two 32-bit values fits into 64 bits.
      const std::uint64_t t = word * m[i] + product[at] + carry;
      product[at] = static_cast<std::uint32_t>(t);
      carry = t >> 32;
    }
    for (std::size_t at = k + 2; carry != 0 && at < product.size(); ++at) {
      const std::uint64_t t = product[at] + carry;
      product[at] = static_cast<std::uint32_t>(t);
      carry = t >> 32;
    }
  }
  const int point = 32 * (kWindowWords - 1) - shift;  // fraction bits, 255 to 341

  auto quadrant = static_cast<unsigned>(bits_at(product, point) & 3);
  // Keep only the fraction.
  const auto point_limb = static_cast<std::size_t>(point / 32);
  for (std::size_t i = point_limb + 1; i < product.size(); ++i) product[i] = 0;
  if (point_limb < product.size()) product[point_limb] &= (std::uint32_t{1} << (point % 32)) - 1;

  // A fraction of a half or more becomes the next quadrant less the rest.
  const bool negative = (bits_at(product, point - 1) & 1) != 0;
  if (negative) {
    ++quadrant;
    std::uint64_t carry = 1;
    for (auto& limb : product) {
      const std::uint64_t t = std::uint64_t{static_cast<std::uint32_t>(~limb)} + carry;
      limb = static_cast<std::uint32_t>(t);
      carry = t >> 32;
    }
    for (std::size_t i = point_limb + 1; i < product.size(); ++i) product[i] = 0;
    if (point_limb < product.size()) product[point_limb] &= (std::uint32_t{1} << (point % 32)) - 1;
  }

  int top = -1;  // the highest set bit of the fraction
  for (int i = kProductLimbs - 1; i >= 0 && top < 0; --i)
    if (product[static_cast<std::size_t>(i)] != 0)
      top = 32 * i + 31 - std::countl_zero(product[static_cast<std::size_t>(i)]);
  if (top < 0) return {{0.0, 0.0}, quadrant & 3};  // cannot happen: pi is irrational

  // The fraction's leading 159 bits as three doubles, then times pi/2.
  std::array<double, 3> f{};
  for (int k = 0; k < 3; ++k) {
    const int low = top - 52 - 53 * k;
    const std::uint64_t chunk = bits_at(product, low) & ((std::uint64_t{1} << 53) - 1);
    f[static_cast<std::size_t>(k)] = std::ldexp(static_cast<double>(chunk), low - point);
  }
  DoubleDouble r = two_prod(f[0], kHalfPi[0]);
  const DoubleDouble a = two_prod(f[0], kHalfPi[1]);
  const DoubleDouble b = two_prod(f[1], kHalfPi[0]);
  r = add(r, {a.hi, 0.0});
  r = add(r, {b.hi, 0.0});
  const double small = a.lo + b.lo + f[0] * kHalfPi[2] + f[1] * kHalfPi[1] + f[2] * kHalfPi[0];
  r = add(r, {small, 0.0});
  return {negative ? negate(r) : r, quadrant & 3};
}

// Below this, sin x rounds to x and cos x to 1.
constexpr double kTiny = 0x1p-27;
constexpr double kQuarterPi = kHalfPi[0] / 2;  // a hair below pi/4

Reduced reduce_abs(double x) {
  const double ax = std::fabs(x);
  if (ax <= kQuarterPi) return {{ax, 0.0}, 0};
  return reduce(ax);
}

}  // namespace

double sin_rounded(double x) {
  if (!std::isfinite(x)) return x - x;
  if (std::fabs(x) < kTiny) return x;
  const Reduced red = reduce_abs(x);
  DoubleDouble s = (red.quadrant % 2 == 0) ? sin_kernel(red.r) : cos_kernel(red.r);
  if (red.quadrant >= 2) s = negate(s);
  return (x < 0) ? -s.hi : s.hi;
}

double cos_rounded(double x) {
  if (!std::isfinite(x)) return x - x;
  if (std::fabs(x) < kTiny) return 1.0;
  const Reduced red = reduce_abs(x);
  DoubleDouble c = (red.quadrant % 2 == 0) ? cos_kernel(red.r) : sin_kernel(red.r);
  if (red.quadrant == 1 || red.quadrant == 2) c = negate(c);
  return c.hi;
}

}  // namespace ibt
