#pragma once

#include <cstdint>
#include <utility>

// Puts the ends of a span in order and clamps them to [0, limit - 1]; false when the span misses
// that range. After clamping both ends are small, so the caller's lengths and offsets cannot
// overflow whatever int32 values came in.
inline bool clip_span(int32_t &lo, int32_t &hi, int32_t limit) {
  if (lo > hi) std::swap(lo, hi);
  if (lo > limit - 1 || hi < 0) return false;
  if (lo < 0) lo = 0;
  if (hi > limit - 1) hi = limit - 1;
  return true;
}
