/*
 * Both buffer_clear overloads share one template, which zeroes the pixels as a single block or row
 * by row.
 */
#include "draw/framebuffer.h"

#include <cstring>

#include "draw/surface.h"

namespace {

// Contiguous rows clear as one block: the Framebuffer's 307200 pixels in one memset.
template <class Surface>
void clear(const Surface &surface) {
  if (!surface_usable(surface)) return;
  const size_t row_bytes = static_cast<size_t>(surface.width) * sizeof(uint32_t);
  if (surface_contiguous(surface)) {
    std::memset(surface.pixels, 0, row_bytes * static_cast<size_t>(surface.height));
    return;
  }
  // Rows with a gap: at width 640 and pitch 700, each clears 2560 bytes and skips 60 pixels.
  for (int32_t y = 0; y < surface.height; ++y)
    std::memset(surface_at(surface, 0, y), 0, row_bytes);
}

}  // namespace

void buffer_clear(Framebuffer &framebuffer) {
  clear(surface_of(framebuffer));
}

void buffer_clear(PixelView view) {
  clear(view);
}
