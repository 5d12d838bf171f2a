#pragma once

// Compiles as C and as C++: the PixelView and every routine that takes one are C functions of the
// same name in both; the Framebuffer, a C++ array reference, and its forms are C++ only.

#include <stddef.h>
#include <stdint.h>

// An image of any size in memory the caller owns: pixel (x, y) is pixels[y * pitch + x] for
// 0 <= x < width and 0 <= y < height; the pitch counts pixels, not bytes, and the pixels between
// width and pitch are never touched. Every drawing routine takes one in place of the
// Framebuffer. A view with a null pointer, a width or height of 0 or less, or a pitch below the
// width is empty: every routine leaves it alone.
typedef struct PixelView {
  uint32_t *pixels;
  int32_t width;
  int32_t height;
  int32_t pitch;
} PixelView;

#ifdef __cplusplus
extern "C" {
#endif

// Zeroes the view's width x height pixels.
void buffer_clear(PixelView view);

#ifdef __cplusplus
}

#include <cstddef>
#include <cstdint>
#include <span>

inline constexpr int32_t kScreenWidth = 640;
inline constexpr int32_t kScreenHeight = 480;
inline constexpr int32_t kFramebufferPixels = kScreenWidth * kScreenHeight;

// 640 x 480 pixels 0x00RRGGBB, row-major with no gap: pixel (x, y) is element y * 640 + x.
// A fixed-size array type, so that a routine cannot be handed a smaller buffer.
using Framebuffer = uint32_t[kFramebufferPixels];

// The Framebuffer as a view: 640 x 480, pitch 640.
inline PixelView pixel_view(Framebuffer &framebuffer) {
  return {framebuffer, kScreenWidth, kScreenHeight, kScreenWidth};
}

// A view over a buffer of known length (a std::vector, a std::array, an array): empty unless the
// sizes describe a usable image that lies wholly inside the buffer, so that a buffer too small
// for its sizes can never be written past its end.
inline PixelView pixel_view(std::span<uint32_t> pixels, int32_t width, int32_t height,
                            int32_t pitch) {
  if (width <= 0 || height <= 0 || pitch < width) return {nullptr, 0, 0, 0};
  const uint64_t needed = static_cast<uint64_t>(height - 1) * static_cast<uint64_t>(pitch) +
                          static_cast<uint64_t>(width);
  if (needed > pixels.size()) return {nullptr, 0, 0, 0};
  return {pixels.data(), width, height, pitch};
}

// The same with rows back to back (pitch = width).
inline PixelView pixel_view(std::span<uint32_t> pixels, int32_t width, int32_t height) {
  return pixel_view(pixels, width, height, width);
}

// Zeroes all 307200 pixels.
void buffer_clear(Framebuffer &framebuffer);
#endif
