#include "draw/pixel.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <functional>

#include "draw/surface.h"

namespace {

// The common top-left rectangle, row by row with memmove: rows that overlap each other are
// copied whole, and the rows go bottom-up when the destination starts later, so that an
// overlapping source row is read before it is overwritten. Contiguous surfaces of one size
// copy as one block: the Framebuffer's 307200 pixels in one memmove, onto itself too.
template <class Target, class Source>
void copy(const Target &target, const Source &source) {
  if (!surface_usable(target) || !surface_usable(source)) return;
  const int32_t width = std::min<int32_t>(target.width, source.width);
  const int32_t height = std::min<int32_t>(target.height, source.height);
  const size_t row_bytes = static_cast<size_t>(width) * sizeof(uint32_t);
  if (surface_contiguous(target) && surface_contiguous(source) && width == target.width &&
      width == source.width) {
    std::memmove(target.pixels, source.pixels, row_bytes * static_cast<size_t>(height));
    return;
  }
  if (std::less<const uint32_t *>()(source.pixels, target.pixels)) {
    for (int32_t y = height - 1; y >= 0; --y)
      std::memmove(surface_at(target, 0, y), surface_at(source, 0, y), row_bytes);
  } else {
    for (int32_t y = 0; y < height; ++y)
      std::memmove(surface_at(target, 0, y), surface_at(source, 0, y), row_bytes);
  }
}

template <class Surface>
void plot(const Surface &surface, int32_t x, int32_t y, uint32_t colour) {
  if (!surface_usable(surface)) return;
  if (x < 1 || x >= surface.width - 1 || y < 1 || y >= surface.height - 1) return;
  *surface_at(surface, x, y) = colour;
}

// A neighbour's channels each shifted right by 2, left in place. Red is pixel >> 16 unmasked,
// so its quarter keeps bits 18 to 31; green and blue drop their two low bits. The four quarters
// of a channel sum to at most 252, so adding whole quartered pixels never carries from one
// channel into the next.
inline uint32_t quarter(uint32_t pixel) {
  return (pixel >> 2) & 0x3FFF3F3Fu;
}

// Blurs count pixels from p on, whose rows lie `row` elements apart; `left` is the quartered
// pixel before the first, `after` the one after the last, and the quartered last pixel comes
// back for the next run. Linear memory is one run; a view is one run a row.
uint32_t blur_run(uint32_t *p, ptrdiff_t count, ptrdiff_t row, uint32_t left,
                  const uint32_t &after) {
  for (ptrdiff_t i = 0; i + 1 < count; ++i) {
    const uint32_t sum = left + quarter(p[i + 1]) + quarter(p[i + row]) + quarter(p[i - row]);
    p[i] = sum;
    left = quarter(sum);
  }
  uint32_t *last = p + count - 1;
  const uint32_t sum = left + quarter(after) + quarter(last[row]) + quarter(last[-row]);
  *last = sum;
  return quarter(sum);
}

}  // namespace

void buffer_copy(Framebuffer &destination, const Framebuffer &source) {
  copy(surface_of(destination), surface_of(source));
}
void buffer_copy(PixelView destination, PixelView source) {
  copy(destination, source);
}

void draw_pixel(Framebuffer &framebuffer, int32_t x, int32_t y, uint32_t colour) {
  plot(surface_of(framebuffer), x, y, colour);
}
void draw_pixel(PixelView view, int32_t x, int32_t y, uint32_t colour) {
  plot(view, x, y, colour);
}

void buffer_blur(std::span<uint32_t> pixels) {
  constexpr ptrdiff_t kRow = kScreenWidth;
  if (pixels.size() < static_cast<size_t>(2 * kRow + 1)) return;
  uint32_t *p = pixels.data();
  const ptrdiff_t end = static_cast<ptrdiff_t>(pixels.size()) - kRow;
  blur_run(p + kRow, end - kRow, kRow, quarter(p[kRow - 1]), p[end]);
}

// Row by row, each row's first pixel taking the last of the row above as its left neighbour and
// the last taking the first of the row below as its right one: the linear pass over the image's
// own pixels, the gap between width and pitch never read.
void buffer_blur(PixelView view) {
  if (!surface_usable(view) || view.height < 3) return;
  uint32_t left = quarter(*surface_at(view, view.width - 1, 0));
  for (int32_t y = 1; y < view.height - 1; ++y)
    left =
        blur_run(surface_at(view, 0, y), view.width, view.pitch, left, *surface_at(view, 0, y + 1));
}
