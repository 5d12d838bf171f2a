#pragma once

// The x87's extended format in software, for the machines whose long double is something else:
// a sign, a 15-bit exponent biased by 16383 and a 64-bit significand with its integer bit
// explicit, laid out as the x87 stores it. Every operation rounds to nearest, ties to even, at
// the full 64 bits, so each result is bit for bit the x87's (precision control at 64 bits) for
// every finite operand whose result lies in the normal range, 2^-16382 up to the largest finite.
//
// Outside that range:
// - a result too large rounds to an infinity of its sign, as the x87 does with overflow masked;
// - a result below 2^-16382 becomes a zero of its sign, where the x87 would keep a denormal:
//   the type never holds a denormal (no float, double or int32 converts to one);
// - infinities follow IEEE rules, and every operation that gives a NaN gives the x87's default
//   one (sign set, significand 0xC000000000000000); a NaN operand's payload is not kept.
//
// The hot paths are inline; the rare operands (zeros in quotients, infinities, NaNs) and
// divisors of more than 32 bits go to out-of-line code.

#include <bit>
#include <cstdint>

#include "exact/bit_cast.h"
#include "exact/strict.h"
#include "exact/words.h"

#if !defined(__SIZEOF_INT128__)
#error "the software extended type needs unsigned __int128 (64-bit targets, wasm32)"
#endif

struct Extended {
  uint64_t significand;  // bit 63 set for every nonzero finite value and for infinities
  // Sign in bit 15; 0 for zero, 0x7FFF for infinities and NaNs; the bits above 15 always zero.
  // A full word, where the x87 stores two bytes: the padding after them is there anyway, and
  // 16-bit operations cost the compiler extensions and partial writes on every operation.
  uint32_t sign_exponent;

  Extended() = default;
  constexpr Extended(float value);
  constexpr Extended(double value);
  constexpr Extended(int32_t value);
  constexpr Extended(uint32_t value);
};

inline constexpr uint16_t kExtendedSign = 0x8000;
inline constexpr uint16_t kExtendedBias = 16383;
inline constexpr uint16_t kExtendedTop = 0x7FFF;  // the exponent of infinities and NaNs
inline constexpr uint64_t kExtendedOne = uint64_t{1} << 63;

constexpr Extended extended_from_bits(uint64_t significand, uint32_t sign_exponent) {
  Extended e{};
  e.significand = significand;
  e.sign_exponent = sign_exponent;
  return e;
}

// What the x87 gives for an invalid operation.
inline constexpr Extended kExtendedDefaultNan =
    extended_from_bits(uint64_t{3} << 62, kExtendedSign | kExtendedTop);

namespace extended_detail {

// Widens an IEEE binary format (kFraction stored fraction bits, kExponent exponent bits) exactly.
template <int kFraction, int kExponent>
constexpr Extended widen(uint64_t bits) {
  constexpr int kBias = (1 << (kExponent - 1)) - 1;
  constexpr uint32_t kTop = (1u << kExponent) - 1;
  const uint16_t sign =
      static_cast<uint16_t>((bits >> (kFraction + kExponent - 15)) & kExtendedSign);
  const uint32_t exponent = (bits >> kFraction) & kTop;
  const uint64_t fraction = bits & ((uint64_t{1} << kFraction) - 1);
  if (exponent - 1 < kTop - 1) [[likely]]  // normal
    return extended_from_bits(kExtendedOne | fraction << (63 - kFraction),
                              sign | (exponent - kBias + kExtendedBias));
  if (exponent == kTop) {  // infinity, or a NaN made quiet as the x87's load does
    const uint64_t quiet = fraction != 0 ? uint64_t{1} << 62 : 0;
    return extended_from_bits(kExtendedOne | quiet | fraction << (63 - kFraction),
                              sign | kExtendedTop);
  }
  if (fraction == 0) return extended_from_bits(0, sign);
  // A subnormal: its leading one becomes the integer bit, well inside the extended range.
  const int shift = std::countl_zero(fraction);
  return extended_from_bits(fraction << shift,
                            sign | (kExtendedBias - kBias + 1 + (63 - kFraction) - shift));
}

// Round to nearest, ties to even, on the bits `rest` dropped below the kept value's last place
// (the top bit of rest is the half): an odd kept value rounds up on the half itself.
constexpr uint64_t rounds_up(uint64_t kept, uint64_t rest) {
  return rest > kExtendedOne - (kept & 1);
}

// narrow's rarer cases: zeros, subnormals, overflow, infinities and NaNs.
template <int kFraction, int kExponent>
constexpr uint64_t narrow_rare(Extended value) {
  constexpr int32_t kBias = (1 << (kExponent - 1)) - 1;
  constexpr uint64_t kTop = (uint64_t{1} << kExponent) - 1;
  const uint64_t sign = static_cast<uint64_t>(value.sign_exponent >> 15) << (kFraction + kExponent);
  const int32_t exponent = value.sign_exponent & kExtendedTop;
  const uint64_t significand = value.significand;
  if (exponent == kExtendedTop) {
    const uint64_t payload = significand << 1;
    if (payload == 0) return sign | kTop << kFraction;
    return sign | kTop << kFraction | uint64_t{1} << (kFraction - 1) | payload >> (64 - kFraction);
  }
  if (significand == 0) return sign;
  const int32_t target = exponent - kExtendedBias + kBias;
  if (target >= static_cast<int32_t>(kTop)) return sign | kTop << kFraction;
  // A subnormal keeps fewer bits, the more the further below the normal range.
  const int32_t shift = 63 - kFraction + 1 - target;
  if (shift > 64) return sign;  // below half the least subnormal
  const uint64_t kept = shift < 64 ? significand >> shift : 0;
  const uint64_t rest = shift < 64 ? significand << (64 - shift) : significand;
  // Rounding up to the least normal value carries into the exponent field.
  return sign | (kept + rounds_up(kept, rest));
}

// Rounds to the IEEE binary format (kFraction, kExponent), ties to even, subnormals and
// overflow included; returns its bits.
template <int kFraction, int kExponent>
constexpr uint64_t narrow(Extended value) {
  constexpr int32_t kBias = (1 << (kExponent - 1)) - 1;
  constexpr uint32_t kTop = (1u << kExponent) - 1;
  const int32_t target = (value.sign_exponent & kExtendedTop) - kExtendedBias + kBias;
  if (static_cast<uint32_t>(target - 1) >= kTop - 1) [[unlikely]]
    return narrow_rare<kFraction, kExponent>(value);
  const uint64_t sign = static_cast<uint64_t>(value.sign_exponent >> 15) << (kFraction + kExponent);
  const uint64_t kept = value.significand >> (63 - kFraction);
  const uint64_t rest = value.significand << (kFraction + 1);
  // The kept bits hold the integer bit, which adds one to the exponent field; a carry out of
  // the rounding moves into the exponent and reaches the infinity's bits when it overflows.
  return sign | ((static_cast<uint64_t>(target - 1) << kFraction) + kept + rounds_up(kept, rest));
}

constexpr Extended from_magnitude(uint32_t magnitude, uint16_t sign) {
  if (magnitude == 0) return extended_from_bits(0, 0);
  const int shift = std::countl_zero(magnitude);
  return extended_from_bits(uint64_t{magnitude} << (32 + shift),
                            sign | (kExtendedBias + 31 - shift));
}

// The rare operands' answers, as which one to give: on WebAssembly a struct passed to or
// returned from a call lives in memory, and the hot paths would pay for that on every operation.
enum class Special : uint32_t { kFirst, kSecond, kNan, kInfinity, kZero };
Special add_special(uint64_t a_significand, uint32_t a_sign_exponent, uint64_t b_significand,
                    uint32_t b_sign_exponent);
Special multiply_special(uint64_t a_significand, uint32_t a_sign_exponent, uint64_t b_significand,
                         uint32_t b_sign_exponent);
Special divide_special(uint64_t a_significand, uint32_t a_sign_exponent, uint64_t b_significand,
                       uint32_t b_sign_exponent);

constexpr Extended special_value(Special which, Extended a, Extended b) {
  const uint16_t sign = (a.sign_exponent ^ b.sign_exponent) & kExtendedSign;
  switch (which) {
    case Special::kFirst:
      return a;
    case Special::kSecond:
      return b;
    case Special::kInfinity:
      return extended_from_bits(kExtendedOne, sign | kExtendedTop);
    case Special::kZero:
      return extended_from_bits(0, sign);
    case Special::kNan:
      break;
  }
  return kExtendedDefaultNan;
}

// A result beyond the normal range: an infinity of its sign above it, a zero of its sign below.
constexpr Extended out_of_range(uint16_t sign, int32_t exponent) {
  return exponent > 0 ? extended_from_bits(kExtendedOne, sign | kExtendedTop)
                      : extended_from_bits(0, sign);
}

// Rounds the exact result's significand, `high` with its leading one at bit 63 and `rest` the
// bits below it (any bits already lost standing in its lowest one), at its biased exponent. A
// sum of two zeros comes here too, as zero words: it stays a zero of its sign.
[[gnu::always_inline]] constexpr Extended round_words(uint16_t sign, int32_t exponent,
                                                      uint64_t high, uint64_t rest) {
  high += rounds_up(high, rest);
  if (high == 0) [[unlikely]] {  // all ones rounded up, which needs a rest; or zero
    if (rest == 0) return extended_from_bits(0, sign);
    high = kExtendedOne;
    ++exponent;
  }
  if (static_cast<uint32_t>(exponent - 1) >= kExtendedTop - 1u) [[unlikely]]
    return out_of_range(sign, exponent);
  return extended_from_bits(high, sign | static_cast<uint16_t>(exponent));
}

// divide_wide's way for a divisor of more than 32 bits: two 32-bit digits from 64-bit hardware
// divisions, each estimate corrected (the shape of Knuth's algorithm D). Out of line: the
// scene's divisors (widened int32s and short constants) all take the short way.
[[gnu::noinline]] constexpr uint64_t divide_long(uint64_t high, uint64_t low, uint64_t divisor,
                                                 uint64_t &remainder) {
  constexpr uint64_t kDigit = uint64_t{1} << 32;
  const uint64_t d1 = divisor >> 32, d0 = divisor & (kDigit - 1);
  const uint64_t n1 = low >> 32, n0 = low & (kDigit - 1);
  uint64_t q1 = high / d1, rest = high - q1 * d1;
  while (q1 >= kDigit || q1 * d0 > ((rest << 32) | n1)) {
    --q1;
    rest += d1;
    if (rest >= kDigit) break;
  }
  const uint64_t middle = (high << 32) + n1 - q1 * divisor;
  uint64_t q0 = middle / d1;
  rest = middle - q0 * d1;
  while (q0 >= kDigit || q0 * d0 > ((rest << 32) | n0)) {
    --q0;
    rest += d1;
    if (rest >= kDigit) break;
  }
  remainder = (middle << 32) + n0 - q0 * divisor;
  return (q1 << 32) | q0;
}

// q = (high:low) / divisor and its remainder, for high < divisor and divisor >= 2^63, in two
// 32-bit digits: WebAssembly and ARM64 have no 128-by-64 division, and a library call for it
// costs several times more.
[[gnu::always_inline]] constexpr uint64_t divide_wide(uint64_t high, uint64_t low, uint64_t divisor,
                                                      uint64_t &remainder) {
  // A divisor widened from an int32 (or a float) is a single digit.
  if ((divisor & 0xFFFFFFFFu) != 0) [[unlikely]]
    return divide_long(high, low, divisor, remainder);
  const uint64_t d1 = divisor >> 32;
  const uint64_t top = high / d1, middle = ((high - top * d1) << 32) | (low >> 32);
  const uint64_t bottom = middle / d1;
  remainder = ((middle - bottom * d1) << 32) | (low & 0xFFFFFFFFu);
  return (top << 32) | bottom;
}

}  // namespace extended_detail

constexpr Extended::Extended(float value)
    : Extended(extended_detail::widen<23, 8>(tw::bit_cast<uint32_t>(value))) {}
constexpr Extended::Extended(double value)
    : Extended(extended_detail::widen<52, 11>(tw::bit_cast<uint64_t>(value))) {}
constexpr Extended::Extended(int32_t value)
    : Extended(extended_detail::from_magnitude(
          value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value),
          value < 0 ? kExtendedSign : 0)) {}
constexpr Extended::Extended(uint32_t value)
    : Extended(extended_detail::from_magnitude(value, 0)) {}

constexpr Extended operator-(Extended a) {
  return extended_from_bits(a.significand, a.sign_exponent ^ kExtendedSign);
}

[[gnu::always_inline]] constexpr Extended operator+(Extended a, Extended b) {
  uint32_t ea = a.sign_exponent & kExtendedTop, eb = b.sign_exponent & kExtendedTop;
  if (ea == kExtendedTop || eb == kExtendedTop) [[unlikely]]
    return extended_detail::special_value(
        extended_detail::add_special(a.significand, a.sign_exponent, b.significand,
                                     b.sign_exponent),
        a, b);
  // The larger magnitude first, so that a difference never goes negative. Plain selections,
  // which the compiler may branch on: masks that keep the code branch-free measured slower in
  // the scene, as did masks choosing between the sum and the difference below.
  const bool swap = (Uint128{eb} << 64 | b.significand) > (Uint128{ea} << 64 | a.significand);
  const Extended big = swap ? b : a;
  const Extended small = extended_from_bits(swap ? a.significand : b.significand, 0);
  const uint32_t e_big = swap ? eb : ea, d = e_big - (swap ? ea : eb);
  // Past 65 places the small one is under a quarter of the big one's last place (under a half
  // of the place below, should the difference drop one): rounding to nearest keeps the big one.
  if (d > 65) return big;
  // In 64-bit words: the small significand split at the big one's last place into the part
  // that meets it (high) and the bits below (low, its top bit the half), exact while d < 64;
  // at 65 the bit that falls out of low becomes its lowest.
  const uint64_t A = big.significand, B = small.significand;
  uint64_t high = 0, low = B;
  if (d < 64) {
    high = B >> d;
    low = (B << 1) << (63 - d);
  } else if (d == 65) {
    low = (B >> 1) | (B & 1);
  }
  // Two zeros: the sum keeps their sign, the difference is +0 (in round to nearest); the
  // rare branches below give both.
  const uint16_t sign = big.sign_exponent & kExtendedSign;
  int32_t exponent = static_cast<int32_t>(e_big);
  uint64_t result, rest;
  if (((a.sign_exponent ^ b.sign_exponent) & kExtendedSign) == 0) {
    // A carry out of 64 bits moves everything one place down; it needs d < 64, where low ends
    // in a zero, so no bit is lost.
    const uint64_t sum = A + high;
    const bool carry = sum < A;
    result = carry ? (sum >> 1) | kExtendedOne : sum;
    rest = carry ? (sum << 63) | (low >> 1) : low;
    exponent += carry;
  } else {
    const uint64_t difference = A - high - (low != 0);
    rest = 0 - low;
    // Only operands at most one place apart can cancel more than the leading bit, and then the
    // difference is exact in the two words.
    if (difference == 0) [[unlikely]] {
      if (rest == 0) return extended_from_bits(0, 0);
      return extended_detail::round_words(sign, exponent - 64, rest, 0);
    }
    const int shift = std::countl_zero(difference);
    result = (difference << shift) | ((rest >> 1) >> (63 - shift));
    rest <<= shift;
    exponent -= shift;
  }
  return extended_detail::round_words(sign, exponent, result, rest);
}

[[gnu::always_inline]] constexpr Extended operator-(Extended a, Extended b) {
  return a + -b;
}

[[gnu::always_inline]] constexpr Extended operator*(Extended a, Extended b) {
  const uint32_t ea = a.sign_exponent & kExtendedTop, eb = b.sign_exponent & kExtendedTop;
  const uint16_t sign = (a.sign_exponent ^ b.sign_exponent) & kExtendedSign;
  if (ea - 1 >= kExtendedTop - 1u || eb - 1 >= kExtendedTop - 1u) [[unlikely]] {
    // A zero times a finite value is no rarity (a corner on an axis): it stays inline.
    if (ea != kExtendedTop && eb != kExtendedTop) return extended_from_bits(0, sign);
    return extended_detail::special_value(
        extended_detail::multiply_special(a.significand, a.sign_exponent, b.significand,
                                          b.sign_exponent),
        a, b);
  }
  // Two significands in [2^63, 2^64) multiply into [2^126, 2^128): below 2^127 one place up.
  // Two of 32 bits or fewer (widened floats and int32s, and their products with each other)
  // make a high word of one 64-bit product and a zero low word.
  uint64_t high = 0, low = 0;
  if (((a.significand | b.significand) & 0xFFFFFFFFu) == 0) {
    high = (a.significand >> 32) * (b.significand >> 32);
  } else {
    const Product64 product = mul_64x64(a.significand, b.significand);
    high = product.hi;
    low = product.lo;
  }
  const uint32_t shift = static_cast<uint32_t>(high >> 63) ^ 1;
  high = (high << shift) | ((low >> 63) & shift);
  low <<= shift;
  return extended_detail::round_words(
      sign, static_cast<int32_t>(ea + eb) - kExtendedBias + 1 - static_cast<int32_t>(shift), high,
      low);
}

[[gnu::always_inline]] constexpr Extended operator/(Extended a, Extended b) {
  const uint32_t ea = a.sign_exponent & kExtendedTop, eb = b.sign_exponent & kExtendedTop;
  if (ea - 1 >= kExtendedTop - 1u || eb - 1 >= kExtendedTop - 1u) [[unlikely]]
    return extended_detail::special_value(
        extended_detail::divide_special(a.significand, a.sign_exponent, b.significand,
                                        b.sign_exponent),
        a, b);
  const uint16_t sign = (a.sign_exponent ^ b.sign_exponent) & kExtendedSign;
  const uint64_t n = a.significand, d = b.significand;
  // The quotient's 64 bits: n * 2^63 / d when n >= d, n * 2^64 / d when n < d.
  const bool below = n < d;
  uint64_t remainder = 0;
  uint64_t q = extended_detail::divide_wide(below ? n : n >> 1, below ? 0 : n << 63, d, remainder);
  // A tie cannot happen (an exact half would need 65 bits in n), nor can rounding carry out of
  // 64 bits: the quotient stays well below 2^64 - 1/2 whatever n and d are.
  q += remainder > d - remainder;
  const int32_t exponent = static_cast<int32_t>(ea) - static_cast<int32_t>(eb) + kExtendedBias -
                           static_cast<int32_t>(below);
  if (static_cast<uint32_t>(exponent - 1) >= kExtendedTop - 1u) [[unlikely]]
    return extended_detail::out_of_range(sign, exponent);
  return extended_from_bits(q, sign | static_cast<uint16_t>(exponent));
}

// Equal values: the same bits, or two zeros; a NaN equals nothing.
constexpr bool operator==(Extended a, Extended b) {
  const bool nan =
      ((a.sign_exponent & kExtendedTop) == kExtendedTop && a.significand != kExtendedOne) ||
      ((b.sign_exponent & kExtendedTop) == kExtendedTop && b.significand != kExtendedOne);
  if (nan) return false;
  if (a.significand == 0 && b.significand == 0) return true;
  return a.significand == b.significand && a.sign_exponent == b.sign_exponent;
}

constexpr float to_float(Extended value) {
  return tw::bit_cast<float>(static_cast<uint32_t>(extended_detail::narrow<23, 8>(value)));
}

constexpr double to_double(Extended value) {
  return tw::bit_cast<double>(extended_detail::narrow<52, 11>(value));
}

// Round to nearest, ties to even, into 32 bits; out of range (NaNs and infinities included) the
// x87's integer indefinite, 0x80000000.
constexpr int32_t nearest(Extended value) {
  constexpr uint32_t kIndefinite = 0x80000000u;
  const int32_t exponent = (value.sign_exponent & kExtendedTop) - kExtendedBias;
  const uint64_t significand = value.significand;
  uint64_t magnitude;
  if (exponent < -1) {  // below one half, zero included
    magnitude = 0;
  } else if (exponent == -1) {  // [0.5, 1): only above a half rounds up
    magnitude = significand > kExtendedOne;
  } else if (exponent < 31) {
    const int shift = 63 - exponent;
    const uint64_t kept = significand >> shift;
    const uint64_t rest = significand << (64 - shift);
    magnitude = kept + extended_detail::rounds_up(kept, rest);
  } else {
    return static_cast<int32_t>(kIndefinite);
  }
  // At most 2^31 here: out of range as +2^31, in range as -2^31, and the indefinite's bits both.
  const uint32_t bits = static_cast<uint32_t>(magnitude);
  return static_cast<int32_t>(value.sign_exponent & kExtendedSign ? 0u - bits : bits);
}
