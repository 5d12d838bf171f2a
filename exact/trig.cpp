#include "exact/trig.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "exact/bit_cast.h"
#include "exact/trig_detail.h"
#include "exact/wide.h"

// How it works. |x| = m * 2^(e - 52) is placed exactly in a fixed-point number with 192 fraction
// bits, and the nearest multiple k of pi/2 is taken off: y = |x| - k pi/2 with |y| <= pi/4. With
// pi/2 cut to 192 bits the error in y is below k 2^-192 < 2^-172, while no double below 2^20
// comes nearer than 2^-61 to a multiple of pi/2 (a test walks every multiple): y keeps over 110
// correct leading bits, nearly always far more. y is then scaled up to a fraction Y in [1/2, 1)
// (y = Y 2^-s), so that small y keep their relative precision, and the series of trig_detail.h
// are summed by Horner's rule in 128-bit fixed point. Every step truncates, each by less than one
// unit u of the last limb; the bound below covers their sum and the reduction's error. If the
// result's rounding to a double is the same at both ends of the bound, it is the correctly
// rounded value; otherwise (fewer than once in 2^60 arguments) it is done again with a reduction to
// 320 bits (pi/2 rounded there, y good to about 240 bits) and a 256-bit sum. No step touches the
// floating-point unit.

namespace {

// Fraction limbs of the reduced argument: 192 bits for the fast evaluation, 320 for the wide one.
constexpr int kNarrowReductionLimbs = 3;
constexpr int kWideReductionLimbs = 5;
constexpr int kMantissaBits = 52;
constexpr uint64_t kMantissaMask = (uint64_t{1} << kMantissaBits) - 1;
constexpr uint64_t kSignBit = uint64_t{1} << 63;
constexpr int kExponentBias = 1023;

template <int F>
struct Reduction {
  Wide<F> magnitude;  // |y| as a fraction of 64F bits
  bool negative;      // y < 0
  uint64_t k;         // |x| = k pi/2 + y
};

// The multiple of pi/2 nearest to m 2^(e-52), from a 64-bit 2/pi: near a half-way point it may
// pick the other neighbour, which only makes |y| exceed pi/4 by 2^-44 at most.
uint64_t nearest_multiple(uint64_t m, int e) {
  if (e < -1) return 0;  // |x| < 1/2
  const Product64 p = mul_64x64(m, kTwoOverPi64);
  // x 2/pi is about p 2^-(116 - e), and 97 <= 116 - e <= 117 here.
  const int shift = 116 - e;
  Wide<2> q = {{p.lo, p.hi}};
  Wide<2> half = wide_zero<2>();
  half.limb[(shift - 1) / 64] = uint64_t{1} << ((shift - 1) % 64);
  wide_add(q, half);
  return wide_shift_right(q, shift).limb[0];
}

// |x| - k pi/2 with pi/2 cut to F fraction limbs (off by less than 2^-64F, or by 2^-321 when
// all of it is used), x itself exact: y is off by less than k 2^-64F.
template <int F>
Reduction<F> reduce(uint64_t m, int e) {
  Reduction<F> r{};
  r.k = nearest_multiple(m, e);
  // m's lowest bit has the weight 2^(e-52), which is bit 64F + e - 52 of the fixed point.
  const int position = 64 * F + e - kMantissaBits;
  Wide<F + 1> x = wide_zero<F + 1>();
  x.limb[position / 64] = m << (position % 64);
  if (position % 64 != 0) x.limb[position / 64 + 1] = m >> (64 - position % 64);
  const Wide<F + 1> multiple = wide_mul_small(wide_top<F + 1>(kHalfPi), r.k);
  r.negative = wide_less(x, multiple);
  Wide<F + 1> y = r.negative ? multiple : x;
  wide_sub(y, r.negative ? x : multiple);
  for (int i = 0; i < F; ++i)
    r.magnitude.limb[i] = y.limb[i];
  return r;
}

// Horner's rule for c[1] z - c[2] z^2 + c[3] z^3 - ...: h = c[n], h = c[i] - z h down to i = 1,
// then z h. Every h stays positive (each term of the series is under a tenth of the one before),
// so the sums need no sign. The coefficients are table.of[first], table.of[first + 2], ....
// Unrolled, the steps' independent loads and products overlap: a fifth faster.
template <int Terms, int First, int N, int Count>
Wide<N> alternating_series(const Wide<N> &z, const InverseFactorials<N, Count> &table) {
  Wide<N> h = table.of[First + 2 * (Terms - 1)];
#pragma GCC unroll 32
  for (int i = Terms - 2; i >= 0; --i) {
    Wide<N> c = table.of[First + 2 * i];
    wide_sub(c, wide_mul(z, h));
    h = c;
  }
  return wide_mul(z, h);
}

// Bits of the double nearest to v * 2^-(64N + scale), for v > 0 in the normal range.
template <int N>
uint64_t round_to_double(const Wide<N> &v, int scale) {
  const int zeros = wide_leading_zeros(v);
  const Wide<N> w = wide_shift_left(v, zeros);
  const uint64_t top = w.limb[N - 1];
  uint64_t rest = top & 0x3FF;
  for (int i = 0; i < N - 1; ++i)
    rest |= w.limb[i];
  uint64_t significand = top >> 11;
  const bool half = (top >> 10) & 1;
  if (half && (rest != 0 || (significand & 1) != 0)) ++significand;
  int exponent = -1 - scale - zeros;
  if (significand >> (kMantissaBits + 1) != 0) {
    significand >>= 1;
    ++exponent;
  }
  return (static_cast<uint64_t>(exponent + kExponentBias) << kMantissaBits) |
         (significand & kMantissaMask);
}

struct Rounded {
  uint64_t bits;
  bool decided;
};

// The rounding of v (scaled as above) if every value within error units of it rounds alike.
template <int N>
Rounded round_within(const Wide<N> &v, int scale, uint64_t error) {
  Wide<N> bound = wide_zero<N>();
  bound.limb[0] = error;
  Wide<N> low = v, high = v;
  wide_sub(low, bound);
  if (wide_add(high, bound) != 0) {
    for (int i = 0; i < N; ++i)
      high.limb[i] = ~uint64_t{0};  // just below 1, which rounds as 1 does
  }
  const uint64_t bits = round_to_double(low, scale);
  return {bits, bits == round_to_double(high, scale)};
}

template <int N>
Wide<N> complement(const Wide<N> &a) {
  Wide<N> r{};
  for (int i = 0; i < N; ++i)
    r.limb[i] = ~a.limb[i];
  return r;
}

// The truncations of one evaluation add up to less than 20 u (four or five for y, z and the
// last product, about eight for Horner's sum, as z < 0.62 damps each step's error, one for the
// complement, twice that where the result is shifted up a bit); 64 u leaves room. On top comes
// the reduction's error below k 2^-64F in y, at most 4 k 2^(s - 64F) relative in the result: in
// units u below (k + 1) 2^(s + 64N - 64F + 2). False where that does not fit 64 bits (error is
// then 0: the plain rounding, undecided).
template <int N, int F>
bool error_bound(uint64_t k, int s, uint64_t &error) {
  const int shift = s + 64 * N - 64 * F + 2;
  const int k_bits = 64 - std::countl_zero(k + 1);
  if (shift + k_bits >= 62) {
    error = 0;
    return false;
  }
  const uint64_t reduction = shift >= 0 ? (k + 1) << shift : ((k + 1) >> -shift) + 1;
  error = 64 + reduction;
  return true;
}

// sin |y| (cosine false) or cos |y| at N limbs.
template <int N, int F, int Count, TrigSeries Series>
Rounded evaluate(const Reduction<F> &r, bool cosine, const InverseFactorials<N, Count> &table) {
  const int s = wide_leading_zeros(r.magnitude);
  const Wide<N> y = wide_top<N>(wide_shift_left(r.magnitude, s));
  const Wide<N> z = 2 * s >= 64 * N ? wide_zero<N>() : wide_shift_right(wide_mul(y, y), 2 * s);
  uint64_t error = 0;
  const bool bounded = error_bound<N, F>(r.k, s, error);
  Rounded result{};
  if (cosine) {
    // 1 - U as the complement: one unit low, within the bound.
    const Wide<N> u = alternating_series<Series.cos_terms, 2>(z, table);
    result = round_within(complement(u), 0, error);
  } else {
    const Wide<N> t = alternating_series<Series.sin_terms, 3>(z, table);
    result = round_within(wide_mul(y, complement(t)), s, error);
  }
  result.decided = result.decided && bounded;
  return result;
}

struct Argument {
  bool negative;
  int exponent;       // of the leading bit
  uint64_t mantissa;  // with the leading bit, 53 bits
};

Argument decompose(double x) {
  const uint64_t bits = tw::bit_cast<uint64_t>(x);
  return {(bits & kSignBit) != 0, static_cast<int>((bits >> kMantissaBits) & 0x7FF) - kExponentBias,
          (bits & kMantissaMask) | (uint64_t{1} << kMantissaBits)};
}

// sin x, or with cosine cos x = sin(x + pi/2), for finite 2^-27 <= |x| < 2^20, at N limbs
// from a reduction to F.
template <int N, int F, int Count, TrigSeries Series>
Rounded sine_of_quadrant(double x, bool cosine, const InverseFactorials<N, Count> &table) {
  const Argument a = decompose(x);
  const Reduction<F> r = reduce<F>(a.mantissa, a.exponent);
  const uint64_t quadrant = (r.k + (cosine ? 1 : 0)) & 3;
  // sin(y + q pi/2) is sin y, cos y, -sin y, -cos y for q = 0..3; sin is odd, cos even.
  const bool of_cosine = (quadrant & 1) != 0;
  const bool negative = ((quadrant >= 2) != (!of_cosine && r.negative)) != (!cosine && a.negative);
  Rounded result{};
  if (wide_is_zero(r.magnitude)) {
    // Not reached: no double here is a multiple of pi/2.
    result = {of_cosine ? tw::bit_cast<uint64_t>(1.0) : 0, true};
  } else {
    result = evaluate<N, F, Count, Series>(r, of_cosine, table);
  }
  if (negative) result.bits |= kSignBit;
  return result;
}

Rounded sine_of_quadrant_at(double x, bool cosine, int limbs) {
  if (limbs == kNarrowLimbs) {
    return sine_of_quadrant<kNarrowLimbs, kNarrowReductionLimbs, kNarrowInverseFactorials.count,
                            kNarrowSeries>(x, cosine, kNarrowInverseFactorials);
  }
  return sine_of_quadrant<kWideLimbs, kWideReductionLimbs, kWideInverseFactorials.count,
                          kWideSeries>(x, cosine, kWideInverseFactorials);
}

double trig(double x, bool cosine) {
  const Argument a = decompose(x);
  if (a.exponent == 0x7FF - kExponentBias) {
    if ((a.mantissa & kMantissaMask) != 0)
      return tw::bit_cast<double>(tw::bit_cast<uint64_t>(x) | (uint64_t{1} << 51));
    return std::numeric_limits<double>::quiet_NaN();
  }
  // Below 2^-26, x^3/6 is under half a unit of x, and below 2^-27 x^2/2 is under half a unit
  // of 1: sin x rounds to x and cos x to 1 (zeros and subnormals included).
  if (a.exponent < -27 || (!cosine && a.exponent == -27)) return cosine ? 1.0 : x;
  if (a.exponent >= kTrigExponentLimit) return cosine ? std::cos(x) : std::sin(x);
  Rounded r = sine_of_quadrant_at(x, cosine, kNarrowLimbs);
  if (!r.decided) r = sine_of_quadrant_at(x, cosine, kWideLimbs);
  return tw::bit_cast<double>(r.bits);
}

}  // namespace

double exact_sin(double x) {
  return trig(x, false);
}

double exact_cos(double x) {
  return trig(x, true);
}

TrigTry trig_try(double x, bool cosine, int limbs) {
  const Rounded r = sine_of_quadrant_at(x, cosine, limbs);
  return {tw::bit_cast<double>(r.bits), r.decided};
}
