#pragma once

// Arguments for the sine and cosine's cross-platform digest, made from integers alone (float
// arithmetic could keep excess precision on the x87): the same list everywhere. The MPFR tests
// check the same list.

#include <cstdint>

#include "exact/bit_cast.h"

inline constexpr int kDigestArguments = 200000;

// Even i: 2^-27 <= |x| < 2^20 from a 64-bit generator, both signs. Odd i: floats below 8 in
// magnitude, like the scene's turns.
inline double digest_argument(uint64_t &state, int i) {
  state = state * 6364136223846793005u + 1442695040888963407u;
  if (i % 2 == 0) {
    const uint64_t exponent = 1023 - 27 + (state >> 7) % 47;
    const uint64_t sign = (state >> 5 & 1) << 63;
    return tw::bit_cast<double>(sign | (exponent << 52) | (state >> 12));
  }
  const uint32_t bits = static_cast<uint32_t>(state >> 32);
  const uint32_t exponent = 127 - 20 + (bits >> 8) % 23;
  return tw::bit_cast<float>((bits & 0x80000000u) | (exponent << 23) | (bits & 0x7FFFFFu));
}
