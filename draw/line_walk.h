#pragma once

// The minor coordinate of the line walk as a fixed-point product, for lines whose ends are both
// on the screen (a major length M of 1 to 639, a minor length m of 0 to M).
//
// The error-term walk has taken floor((2mk + M) / 2M) = floor(k m / M + 1/2) minor steps before
// counter k. Here that is (k s + 2^21) >> 22, with the slope s = m 2^22 / M rounded up:
//   - s is ceil(m r / 2^9) with r = ceil(2^31 / M) from a table, so s >= m 2^22 / M, and
//     s < m 2^22 / M + m / 2^9 + 1 < m 2^22 / M + 2.25;
//   - so (k s + 2^21) / 2^22 exceeds k m / M + 1/2 by less than 2.25 k / 2^22 <= 1436 / 2^22,
//     under 3.5e-4;
//   - k m / M + 1/2 = (2mk + M) / 2M is a multiple of 1 / 2M, so when it is not an integer it
//     lies at least 1 / 2M >= 1 / 1278 > 7.8e-4 below the next one: the excess never reaches it
//     and the floor is the walk's;
//   - the largest sum, 638 (2^22 + 2.25) + 2^21, and m r + 511 < 2^31 + 1151 fit in 32 bits.
// tests/draw checks the steps for every major length, minor length and counter.
// No division per line and no branch per pixel; every build computes it in 32-bit integers.

#include <cstdint>

#include "draw/framebuffer.h"

inline constexpr int kLineFraction = 22;
inline constexpr uint32_t kLineHalf = 1u << (kLineFraction - 1);
inline constexpr int32_t kLineLongestOnScreen = kScreenWidth - 1;

struct LineReciprocals {
  uint32_t value[kLineLongestOnScreen + 1];  // ceil(2^31 / M); entry 0 unused
};

constexpr LineReciprocals line_make_reciprocals() {
  LineReciprocals table{};
  for (uint32_t major = 1; major <= kLineLongestOnScreen; ++major)
    table.value[major] = static_cast<uint32_t>(((uint64_t{1} << 31) + major - 1) / major);
  return table;
}

inline constexpr LineReciprocals kLineReciprocals = line_make_reciprocals();

// The slope of a line on the screen: 1 <= major <= 639 and minor <= major.
inline uint32_t line_slope(uint32_t major, uint32_t minor) {
  return (minor * kLineReciprocals.value[major] + 511u) >> (31 - kLineFraction);
}

// The minor steps taken before counter k, for k < major.
inline uint32_t line_minor_steps(uint32_t slope, uint32_t k) {
  return (k * slope + kLineHalf) >> kLineFraction;
}
