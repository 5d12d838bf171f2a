#pragma once

// The scene worked out again from its definition with GNU MPFR, sharing nothing with demo/:
// every operation at a 64-bit significand rounded to nearest (ties to even), every stored value
// rounded from there to a float (24 bits), a double (53 bits) or an integer (nearest, ties to
// even), every sine and cosine the correctly rounded double of a double argument. The scene's
// tests hold its results (tests/scene/independent_values.h); the tests here show that they are
// this implementation's.

#include <cstdint>

struct ReferenceWobble {
  int32_t x, y;
  float z;
};

// The screen positions of the eight corners after one copy: [corner][quad] = {sx, sy}.
struct ReferencePositions {
  int32_t at[4][2][2];
};

// The wobble with the clock at `ticks` milliseconds.
ReferenceWobble reference_wobble(uint32_t ticks);

// Runs frames 1..frames with the clock at `ticks` and calls `copy_drawn` after each of the 352
// copies of every frame (copy counted from 1) with the corners' positions.
void reference_frames(uint32_t ticks, int frames,
                      void (*copy_drawn)(void *context, int frame, int copy,
                                         const ReferencePositions &positions),
                      void *context);
