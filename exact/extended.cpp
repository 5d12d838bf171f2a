// Built where the compiler has unsigned __int128; 32-bit x86 computes with the x87 itself.
#if defined(__SIZEOF_INT128__)

#include "exact/extended.h"

// The operands the inline paths leave out: zeros in products and quotients, infinities and
// NaNs.

namespace extended_detail {
namespace {

bool is_nan(Extended value) {
  return (value.sign_exponent & kExtendedTop) == kExtendedTop && value.significand != kExtendedOne;
}
bool is_infinite(Extended value) {
  return (value.sign_exponent & kExtendedTop) == kExtendedTop && value.significand == kExtendedOne;
}
// Zero, or a denormal the type never makes itself, which counts as one.
bool is_zero(Extended value) {
  return (value.sign_exponent & kExtendedTop) == 0;
}

}  // namespace

Special add_special(uint64_t a_significand, uint32_t a_sign_exponent, uint64_t b_significand,
                    uint32_t b_sign_exponent) {
  const Extended a = extended_from_bits(a_significand, a_sign_exponent);
  const Extended b = extended_from_bits(b_significand, b_sign_exponent);
  if (is_nan(a) || is_nan(b)) return Special::kNan;
  if (is_infinite(a) && is_infinite(b))  // inf - inf is invalid
    return (a.sign_exponent ^ b.sign_exponent) & kExtendedSign ? Special::kNan : Special::kFirst;
  return is_infinite(a) ? Special::kFirst : Special::kSecond;
}

Special multiply_special(uint64_t a_significand, uint32_t a_sign_exponent, uint64_t b_significand,
                         uint32_t b_sign_exponent) {
  const Extended a = extended_from_bits(a_significand, a_sign_exponent);
  const Extended b = extended_from_bits(b_significand, b_sign_exponent);
  if (is_nan(a) || is_nan(b)) return Special::kNan;
  if (is_infinite(a) || is_infinite(b))  // inf * 0 is invalid
    return is_zero(a) || is_zero(b) ? Special::kNan : Special::kInfinity;
  return Special::kZero;
}

Special divide_special(uint64_t a_significand, uint32_t a_sign_exponent, uint64_t b_significand,
                       uint32_t b_sign_exponent) {
  const Extended a = extended_from_bits(a_significand, a_sign_exponent);
  const Extended b = extended_from_bits(b_significand, b_sign_exponent);
  if (is_nan(a) || is_nan(b)) return Special::kNan;
  if (is_infinite(a)) return is_infinite(b) ? Special::kNan : Special::kInfinity;
  if (is_infinite(b)) return Special::kZero;
  if (is_zero(b))  // zero divide, masked
    return is_zero(a) ? Special::kNan : Special::kInfinity;
  return Special::kZero;
}

}  // namespace extended_detail

#endif
