#pragma once

// The inside of exact_sin and exact_cos, shared with their tests: the constants, the series
// lengths and one evaluation at a chosen width.

#include <cstdint>

#include "exact/wide.h"

// Arguments with |x| below 2^kTrigExponentLimit are reduced exactly enough; see trig.cpp.
inline constexpr int kTrigExponentLimit = 20;

// pi/2 rounded to nearest with 320 fraction bits; the top limb is the integer part.
inline constexpr Wide<6> kHalfPi = {{0xa29410f31c6809bc, 0x04177d4c76273644, 0x52049c1114cf98e8,
                                     0x898cc51701b839a2, 0x921fb54442d18469, 0x1}};
// 2/pi * 2^64 rounded to nearest: only picks the nearest multiple of pi/2, which need not be exact.
inline constexpr uint64_t kTwoOverPi64 = 0xa2f9836e4e44152a;

// The two widths: a fast 128-bit evaluation, and 256 bits when it cannot decide the rounding.
inline constexpr int kNarrowLimbs = 2;
inline constexpr int kWideLimbs = 4;

// Terms of the series in z = y^2 for |y| <= pi/4 (z < 0.62): sin y = y (1 - T(z)) with
// T = z/3! - z^2/5! + ..., cos y = 1 - U(z) with U = z/2! - z^2/4! + .... Each count stops where
// the first term left out is below one unit of the last limb (a test checks it).
struct TrigSeries {
  int sin_terms, cos_terms;
};
inline constexpr TrigSeries kNarrowSeries = {15, 16};
inline constexpr TrigSeries kWideSeries = {26, 27};

// of[j] = 1/j! rounded down, for 2 <= j < Count (0! and 1! do not fit a fraction). Each step
// divides the one before by j, so the error stays below two units of the last limb.
template <int N, int Count>
struct InverseFactorials {
  static constexpr int count = Count;
  Wide<N> of[Count];
};

template <int N, int Count>
constexpr InverseFactorials<N, Count> make_inverse_factorials() {
  InverseFactorials<N, Count> table{};
  table.of[2] = wide_zero<N>();
  table.of[2].limb[N - 1] = uint64_t{1} << 63;
  for (int j = 3; j < Count; ++j)
    table.of[j] = wide_div_small(table.of[j - 1], static_cast<uint32_t>(j));
  return table;
}

inline constexpr auto kNarrowInverseFactorials =
    make_inverse_factorials<kNarrowLimbs, 2 * kNarrowSeries.cos_terms + 2>();
inline constexpr auto kWideInverseFactorials =
    make_inverse_factorials<kWideLimbs, 2 * kWideSeries.cos_terms + 2>();

// One evaluation of sin x (or cos x) at 2 or 4 limbs, for finite 2^-27 <= |x| < 2^20; decided
// says whether its error bound fixes the rounding, and value is its rounding either way.
struct TrigTry {
  double value;
  bool decided;
};
TrigTry trig_try(double x, bool cosine, int limbs);
