// Built where the compiler has unsigned __int128; 32-bit x86 computes with the x87 itself.
#if defined(__SIZEOF_INT128__)

#include "demo/extended.h"

// The operands the inline paths leave out: zeros in products and quotients, infinities and
// NaNs, and results beyond the normal range.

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

Extended infinity(uint16_t sign) {
  return extended_from_bits(kExtendedOne, sign | kExtendedTop);
}
Extended zero(uint16_t sign) {
  return extended_from_bits(0, sign);
}
uint16_t sign_of(Extended value) {
  return value.sign_exponent & kExtendedSign;
}

}  // namespace

Extended add_special(Extended a, Extended b) {
  if (is_nan(a) || is_nan(b)) return kExtendedDefaultNan;
  if (is_infinite(a) && is_infinite(b))
    return sign_of(a) == sign_of(b) ? a : kExtendedDefaultNan;  // inf - inf is invalid
  return is_infinite(a) ? a : b;
}

Extended multiply_special(Extended a, Extended b) {
  const uint16_t sign = sign_of(a) ^ sign_of(b);
  if (is_nan(a) || is_nan(b)) return kExtendedDefaultNan;
  if (is_infinite(a) || is_infinite(b))
    return is_zero(a) || is_zero(b) ? kExtendedDefaultNan : infinity(sign);  // inf * 0 is invalid
  return zero(sign);
}

Extended divide_special(Extended a, Extended b) {
  const uint16_t sign = sign_of(a) ^ sign_of(b);
  if (is_nan(a) || is_nan(b)) return kExtendedDefaultNan;
  if (is_infinite(a)) return is_infinite(b) ? kExtendedDefaultNan : infinity(sign);
  if (is_infinite(b)) return zero(sign);
  if (is_zero(b)) return is_zero(a) ? kExtendedDefaultNan : infinity(sign);  // zero divide, masked
  return zero(sign);
}

Extended out_of_range(uint16_t sign, int32_t exponent) {
  return exponent > 0 ? infinity(sign) : zero(sign);
}

}  // namespace extended_detail

#endif
