#pragma once

// 64-bit words and their full products, shared by the software extended type and the multi-limb
// numbers: one 128-bit integer name and one 64 x 64 product.

#include <cstdint>

#if defined(__SIZEOF_INT128__)
// GCC and Clang have it on every 64-bit target and on wasm32; 32-bit x86 has none.
__extension__ typedef unsigned __int128 Uint128;
#endif

struct Product64 {
  uint64_t lo, hi;
};

// The 128-bit product from four 32-bit products, for targets without a 128-bit integer (i686)
// and for WebAssembly, which has no multiplication giving the high word and whose library call
// multiplies 128 by 128 bits.
constexpr Product64 mul_64x64_portable(uint64_t a, uint64_t b) {
  const uint64_t a_lo = a & 0xFFFFFFFFu, a_hi = a >> 32;
  const uint64_t b_lo = b & 0xFFFFFFFFu, b_hi = b >> 32;
  const uint64_t ll = a_lo * b_lo, lh = a_lo * b_hi, hl = a_hi * b_lo, hh = a_hi * b_hi;
  // The middle column cannot overflow: each term is below 2^64 - 2^33 + 1 after the shifts.
  const uint64_t middle = (ll >> 32) + (lh & 0xFFFFFFFFu) + (hl & 0xFFFFFFFFu);
  return {(middle << 32) | (ll & 0xFFFFFFFFu), hh + (lh >> 32) + (hl >> 32) + (middle >> 32)};
}

constexpr Product64 mul_64x64(uint64_t a, uint64_t b) {
#if defined(__SIZEOF_INT128__) && !defined(__wasm__)
  const Uint128 p = Uint128{a} * b;  // one instruction, or two, on 64-bit processors
  return {static_cast<uint64_t>(p), static_cast<uint64_t>(p >> 64)};
#else
  return mul_64x64_portable(a, b);
#endif
}
