#pragma once

// A sprite is an int32 array owned by the caller: element 0 the width w, element 1 the height h,
// then w * h pixels 0x00RRGGBB row after row, pixel (i, j) at element 2 + j * w + i. Every
// routine takes the array with its element count and draws or captures nothing when the header
// asks for more elements than the array holds.

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Elements needed to capture the rectangle with corners (x1, y1) and (x2, y2), header included;
// unclipped, and saturating at INT32_MAX rather than wrapping to a short count. Plain C, the one
// drawing routine that takes no Framebuffer.
int32_t sprite_size(int32_t x1, int32_t y1, int32_t x2, int32_t y2);

#ifdef __cplusplus
}
#endif

#ifdef __cplusplus
#include <span>

// Sibling includes resolve alike in the sources and where the headers are installed.
#include "framebuffer.h"

// Captures the part of the rectangle that lies on the screen and stores its clipped size in the
// header. A rectangle that misses the screen leaves the sprite untouched.
void sprite_get(const Framebuffer &framebuffer, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                std::span<int32_t> sprite);

// Draw the sprite with its top-left pixel at (x, y), clipped to the screen.
// Every pixel stored as it is, black included.
void sprite_put(Framebuffer &framebuffer, int32_t x, int32_t y, std::span<const int32_t> sprite);
// Black pixels leave the framebuffer as it was.
void sprite_put_transparent(Framebuffer &framebuffer, int32_t x, int32_t y,
                            std::span<const int32_t> sprite);
// Black pixels leave the framebuffer; the others store the per-channel average, rounded down.
void sprite_put_blend(Framebuffer &framebuffer, int32_t x, int32_t y,
                      std::span<const int32_t> sprite);

// The same on a PixelView, clipped to its width and height; an empty view captures or draws
// nothing.
void sprite_get(PixelView view, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                std::span<int32_t> sprite);
void sprite_put(PixelView view, int32_t x, int32_t y, std::span<const int32_t> sprite);
void sprite_put_transparent(PixelView view, int32_t x, int32_t y, std::span<const int32_t> sprite);
void sprite_put_blend(PixelView view, int32_t x, int32_t y, std::span<const int32_t> sprite);
#endif
