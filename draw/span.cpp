#include "draw/span.h"

#include <cstddef>

#include "draw/clip.h"
#include "draw/surface.h"

namespace {

// Long runs (several whole rows) go to the string store, which writes whole cache lines without
// reading them first and keeps up with memset; vector stores lose about a quarter on a full
// screen, and win on anything up to a row. The sanitizers cannot see inside the asm, so their
// builds keep the plain loop.
#if (defined(__x86_64__) || defined(__i386__)) && !defined(__SANITIZE_ADDRESS__)
#define TW_FILL_STRING_STORE 1
constexpr ptrdiff_t kStringStoreRun = 8192;
#endif

// Eight stores per step: GCC turns the group into vector stores even at -O2.
void fill_run(uint32_t *pixels, ptrdiff_t count, uint32_t colour) {
#if defined(TW_FILL_STRING_STORE)
  if (count >= kStringStoreRun) {
    __asm__ __volatile__("rep stosl" : "+D"(pixels), "+c"(count) : "a"(colour) : "memory");
    return;
  }
#endif
  ptrdiff_t i = 0;
  for (; i + 8 <= count; i += 8) {
    pixels[i] = colour;
    pixels[i + 1] = colour;
    pixels[i + 2] = colour;
    pixels[i + 3] = colour;
    pixels[i + 4] = colour;
    pixels[i + 5] = colour;
    pixels[i + 6] = colour;
    pixels[i + 7] = colour;
  }
  for (; i < count; ++i)
    pixels[i] = colour;
}

template <class Surface>
void hline(const Surface &surface, int32_t xa, int32_t y, int32_t xb, uint32_t colour) {
  if (!surface_usable(surface)) return;
  if (y < 0 || y > surface.height - 1) return;
  if (!clip_span(xa, xb, surface.width)) return;
  fill_run(surface_at(surface, xa, y), xb - xa + 1, colour);
}

template <class Surface>
void vline(const Surface &surface, int32_t x, int32_t ya, int32_t yb, uint32_t colour) {
  if (!surface_usable(surface)) return;
  if (x < 0 || x > surface.width - 1) return;
  if (!clip_span(ya, yb, surface.height)) return;
  uint32_t *pixel = surface_at(surface, x, ya);
  for (int32_t n = yb - ya + 1; n > 0; --n, pixel += surface.pitch)
    *pixel = colour;
}

template <class Surface>
void box(const Surface &surface, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour) {
  hline(surface, x1, y1, x2, colour);
  vline(surface, x1, y1, y2, colour);
  hline(surface, x1, y2, x2, colour);
  vline(surface, x2, y1, y2, colour);
}

template <class Surface>
void fill(const Surface &surface, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour) {
  if (!surface_usable(surface)) return;
  if (!clip_span(x1, x2, surface.width)) return;
  if (!clip_span(y1, y2, surface.height)) return;
  const int32_t width = x2 - x1 + 1;
  const int32_t height = y2 - y1 + 1;
  uint32_t *row = surface_at(surface, x1, y1);
  // Full-width rows with no gap between them touch each other: one run covers them all.
  if (width == surface.width && surface_contiguous(surface)) {
    fill_run(row, static_cast<ptrdiff_t>(width) * height, colour);
    return;
  }
  for (int32_t n = height; n > 0; --n, row += surface.pitch)
    fill_run(row, width, colour);
}

}  // namespace

void draw_hline(Framebuffer &framebuffer, int32_t xa, int32_t y, int32_t xb, uint32_t colour) {
  hline(surface_of(framebuffer), xa, y, xb, colour);
}
void draw_hline(PixelView view, int32_t xa, int32_t y, int32_t xb, uint32_t colour) {
  hline(view, xa, y, xb, colour);
}

void draw_vline(Framebuffer &framebuffer, int32_t x, int32_t ya, int32_t yb, uint32_t colour) {
  vline(surface_of(framebuffer), x, ya, yb, colour);
}
void draw_vline(PixelView view, int32_t x, int32_t ya, int32_t yb, uint32_t colour) {
  vline(view, x, ya, yb, colour);
}

void draw_box(Framebuffer &framebuffer, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
              uint32_t colour) {
  box(surface_of(framebuffer), x1, y1, x2, y2, colour);
}
void draw_box(PixelView view, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour) {
  box(view, x1, y1, x2, y2, colour);
}

void fill_box(Framebuffer &framebuffer, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
              uint32_t colour) {
  fill(surface_of(framebuffer), x1, y1, x2, y2, colour);
}
void fill_box(PixelView view, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour) {
  fill(view, x1, y1, x2, y2, colour);
}
