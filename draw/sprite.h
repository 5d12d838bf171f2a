#pragma once

// A sprite is an int32 array owned by the caller: element 0 the width w, element 1 the height h,
// then w * h pixels 0x00RRGGBB row after row, pixel (i, j) at element 2 + j * w + i. Every
// routine takes the array with its element count and draws or captures nothing when the header
// asks for more elements than the array holds; a null array holds none.

// Sibling includes resolve alike in the sources and where the headers are installed.
#include "framebuffer.h"

#ifdef __cplusplus
extern "C" {
#endif

// Elements needed to capture the rectangle with corners (x1, y1) and (x2, y2), header included;
// unclipped, and saturating at INT32_MAX rather than wrapping to a short count.
int32_t sprite_size(int32_t x1, int32_t y1, int32_t x2, int32_t y2);

// Captures the part of the rectangle that lies on the view and stores its clipped size in the
// header. A rectangle that misses the view, or an empty view, leaves the sprite untouched.
void sprite_get(PixelView view, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t *sprite,
                size_t count);
// Draw the sprite with its top-left pixel at (x, y), clipped to the view's width and height.
// Every pixel stored as it is, black included.
void sprite_put(PixelView view, int32_t x, int32_t y, const int32_t *sprite, size_t count);
// Black pixels leave the view as it was.
void sprite_put_transparent(PixelView view, int32_t x, int32_t y, const int32_t *sprite,
                            size_t count);
// Black pixels leave the view; the others store the per-channel average, rounded down.
void sprite_put_blend(PixelView view, int32_t x, int32_t y, const int32_t *sprite, size_t count);

#ifdef __cplusplus
}

// The same with the array as a span, on a view and on the Framebuffer.
inline void sprite_get(PixelView view, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                       std::span<int32_t> sprite) {
  sprite_get(view, x1, y1, x2, y2, sprite.data(), sprite.size());
}
inline void sprite_put(PixelView view, int32_t x, int32_t y, std::span<const int32_t> sprite) {
  sprite_put(view, x, y, sprite.data(), sprite.size());
}
inline void sprite_put_transparent(PixelView view, int32_t x, int32_t y,
                                   std::span<const int32_t> sprite) {
  sprite_put_transparent(view, x, y, sprite.data(), sprite.size());
}
inline void sprite_put_blend(PixelView view, int32_t x, int32_t y,
                             std::span<const int32_t> sprite) {
  sprite_put_blend(view, x, y, sprite.data(), sprite.size());
}

void sprite_get(const Framebuffer &framebuffer, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                std::span<int32_t> sprite);
void sprite_put(Framebuffer &framebuffer, int32_t x, int32_t y, std::span<const int32_t> sprite);
void sprite_put_transparent(Framebuffer &framebuffer, int32_t x, int32_t y,
                            std::span<const int32_t> sprite);
void sprite_put_blend(Framebuffer &framebuffer, int32_t x, int32_t y,
                      std::span<const int32_t> sprite);
#endif
