#pragma once

// Unsigned fixed-point numbers of N 64-bit limbs, least significant limb first, for the sine and
// cosine. Only integer instructions: the results are the same bits on every processor and with
// every compiler, whatever its floating-point unit does.

#include <bit>
#include <cstdint>

#include "exact/words.h"

template <int N>
struct Wide {
  uint64_t limb[N];
};

// a + b + carry into sum; returns the carry out.
constexpr uint64_t add_carry(uint64_t a, uint64_t b, uint64_t carry, uint64_t &sum) {
  const uint64_t partial = a + b;
  sum = partial + carry;
  return static_cast<uint64_t>(partial < a) + static_cast<uint64_t>(sum < partial);
}

// a - b - borrow into difference; returns the borrow out.
constexpr uint64_t sub_borrow(uint64_t a, uint64_t b, uint64_t borrow, uint64_t &difference) {
  const uint64_t partial = a - b;
  difference = partial - borrow;
  return static_cast<uint64_t>(a < b) + static_cast<uint64_t>(partial < borrow);
}

template <int N>
constexpr Wide<N> wide_zero() {
  Wide<N> z{};
  for (int i = 0; i < N; ++i)
    z.limb[i] = 0;
  return z;
}

template <int N>
constexpr bool wide_is_zero(const Wide<N> &a) {
  uint64_t any = 0;
  for (int i = 0; i < N; ++i)
    any |= a.limb[i];
  return any == 0;
}

template <int N>
constexpr bool wide_less(const Wide<N> &a, const Wide<N> &b) {
  for (int i = N - 1; i >= 0; --i) {
    if (a.limb[i] != b.limb[i]) return a.limb[i] < b.limb[i];
  }
  return false;
}

// Modulo 2^(64N); returns the carry out.
template <int N>
constexpr uint64_t wide_add(Wide<N> &a, const Wide<N> &b) {
  uint64_t carry = 0;
  for (int i = 0; i < N; ++i)
    carry = add_carry(a.limb[i], b.limb[i], carry, a.limb[i]);
  return carry;
}

// Modulo 2^(64N); returns the borrow out.
template <int N>
constexpr uint64_t wide_sub(Wide<N> &a, const Wide<N> &b) {
  uint64_t borrow = 0;
  for (int i = 0; i < N; ++i)
    borrow = sub_borrow(a.limb[i], b.limb[i], borrow, a.limb[i]);
  return borrow;
}

// 2^(64N) - a, modulo 2^(64N).
template <int N>
constexpr Wide<N> wide_negate(const Wide<N> &a) {
  Wide<N> r = wide_zero<N>();
  wide_sub(r, a);
  return r;
}

// a * m modulo 2^(64N).
template <int N>
constexpr Wide<N> wide_mul_small(const Wide<N> &a, uint64_t m) {
  Wide<N> r{};
  uint64_t carry = 0;
  for (int i = 0; i < N; ++i) {
    const Product64 p = mul_64x64(a.limb[i], m);
    carry = p.hi + add_carry(p.lo, carry, 0, r.limb[i]);
  }
  return r;
}

// floor(a / d) for 0 < d < 2^32, long division by 32-bit digits.
template <int N>
constexpr Wide<N> wide_div_small(const Wide<N> &a, uint32_t d) {
  Wide<N> q{};
  uint64_t remainder = 0;
  for (int i = N - 1; i >= 0; --i) {
    const uint64_t high = (remainder << 32) | (a.limb[i] >> 32);
    remainder = high % d;
    const uint64_t low = (remainder << 32) | (a.limb[i] & 0xFFFFFFFFu);
    remainder = low % d;
    q.limb[i] = ((high / d) << 32) | (low / d);
  }
  return q;
}

// floor(a * 2^shift) modulo 2^(64N), and floor(a / 2^shift).
template <int N>
constexpr Wide<N> wide_shift_left(const Wide<N> &a, int shift) {
  Wide<N> r = wide_zero<N>();
  const int limbs = shift / 64, bits = shift % 64;
  for (int i = N - 1; i >= limbs; --i) {
    r.limb[i] = a.limb[i - limbs] << bits;
    if (bits != 0 && i - limbs - 1 >= 0) r.limb[i] |= a.limb[i - limbs - 1] >> (64 - bits);
  }
  return r;
}

template <int N>
constexpr Wide<N> wide_shift_right(const Wide<N> &a, int shift) {
  Wide<N> r = wide_zero<N>();
  const int limbs = shift / 64, bits = shift % 64;
  for (int i = 0; i + limbs < N; ++i) {
    r.limb[i] = a.limb[i + limbs] >> bits;
    if (bits != 0 && i + limbs + 1 < N) r.limb[i] |= a.limb[i + limbs + 1] << (64 - bits);
  }
  return r;
}

// Leading zero bits of the whole number (64N for zero).
template <int N>
constexpr int wide_leading_zeros(const Wide<N> &a) {
  for (int i = N - 1; i >= 0; --i) {
    if (a.limb[i] != 0) return (N - 1 - i) * 64 + std::countl_zero(a.limb[i]);
  }
  return 64 * N;
}

// The product of two fractions (each a / 2^(64N)), truncated to a fraction again: the top N
// limbs of the full 2N-limb product, exact but for the dropped low half (error below one unit
// of the last limb).
template <int N>
constexpr Wide<N> wide_mul(const Wide<N> &a, const Wide<N> &b) {
#if defined(__SIZEOF_INT128__)
  // The fast path's width, with the carries left to the 128-bit type: the same top half.
  if constexpr (N == 2) {
    const Uint128 ll = static_cast<Uint128>(a.limb[0]) * b.limb[0];
    const Uint128 lh = static_cast<Uint128>(a.limb[0]) * b.limb[1];
    const Uint128 hl = static_cast<Uint128>(a.limb[1]) * b.limb[0];
    const Uint128 hh = static_cast<Uint128>(a.limb[1]) * b.limb[1];
    const Uint128 middle = (ll >> 64) + static_cast<uint64_t>(lh) + static_cast<uint64_t>(hl);
    const Uint128 high = hh + (lh >> 64) + (hl >> 64) + (middle >> 64);
    return {{static_cast<uint64_t>(high), static_cast<uint64_t>(high >> 64)}};
  }
#endif
  uint64_t full[2 * N] = {};
  for (int i = 0; i < N; ++i) {
    uint64_t carry = 0;
    for (int j = 0; j < N; ++j) {
      const Product64 p = mul_64x64(a.limb[i], b.limb[j]);
      uint64_t sum;
      const uint64_t c1 = add_carry(full[i + j], p.lo, 0, sum);
      const uint64_t c2 = add_carry(sum, carry, 0, full[i + j]);
      carry = p.hi + c1 + c2;
    }
    full[i + N] = carry;
  }
  Wide<N> r{};
  for (int i = 0; i < N; ++i)
    r.limb[i] = full[N + i];
  return r;
}

// The top M limbs of a (M <= N).
template <int M, int N>
constexpr Wide<M> wide_top(const Wide<N> &a) {
  Wide<M> r{};
  for (int i = 0; i < M; ++i)
    r.limb[i] = a.limb[N - M + i];
  return r;
}
