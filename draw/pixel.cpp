#include "draw/pixel.h"

#include <cstddef>
#include <cstring>

void buffer_copy(Framebuffer &destination, const Framebuffer &source) {
  // memmove: copying an array onto itself is allowed and leaves it as it was.
  std::memmove(destination, source, sizeof destination);
}

void draw_pixel(Framebuffer &framebuffer, int32_t x, int32_t y, uint32_t colour) {
  if (x < 1 || x >= kScreenWidth - 1 || y < 1 || y >= kScreenHeight - 1) return;
  framebuffer[y * kScreenWidth + x] = colour;
}

namespace {

// A neighbour's channels each shifted right by 2, left in place. Red is pixel >> 16 unmasked,
// so its quarter keeps bits 18 to 31; green and blue drop their two low bits. The four quarters
// of a channel sum to at most 252, so adding whole quartered pixels never carries from one
// channel into the next.
inline uint32_t quarter(uint32_t pixel) {
  return (pixel >> 2) & 0x3FFF3F3Fu;
}

}  // namespace

void buffer_blur(std::span<uint32_t> pixels) {
  constexpr size_t kRow = kScreenWidth;
  if (pixels.size() < 2 * kRow + 1) return;
  uint32_t *p = pixels.data();
  const size_t end = pixels.size() - kRow;
  uint32_t left = quarter(p[kRow - 1]);
  for (size_t i = kRow; i < end; ++i) {
    const uint32_t sum = left + quarter(p[i + 1]) + quarter(p[i + kRow]) + quarter(p[i - kRow]);
    p[i] = sum;
    left = quarter(sum);
  }
}
