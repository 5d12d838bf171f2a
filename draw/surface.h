#pragma once

// What the drawing routines are written against: a surface with pixels, width, height and pitch.
// Each routine is one template instantiated twice, for the Framebuffer, whose sizes are
// constants, so that its code is what it was before views existed, and for a PixelView, whose
// sizes are read at run time. Not installed.

#include <cstddef>
#include <cstdint>

#include "draw/framebuffer.h"

template <class Pixel>
struct ScreenSurface {
  Pixel *pixels;
  static constexpr int32_t width = kScreenWidth;
  static constexpr int32_t height = kScreenHeight;
  static constexpr int32_t pitch = kScreenWidth;
};

inline ScreenSurface<uint32_t> surface_of(Framebuffer &framebuffer) {
  return {framebuffer};
}
inline ScreenSurface<const uint32_t> surface_of(const Framebuffer &framebuffer) {
  return {framebuffer};
}

template <class Pixel>
constexpr bool surface_usable(const ScreenSurface<Pixel> &) {
  return true;
}
inline bool surface_usable(const PixelView &view) {
  return view.pixels != nullptr && view.width > 0 && view.height > 0 && view.pitch >= view.width;
}

// True when the rows follow each other with no gap, so that whole rows form one run.
template <class Pixel>
constexpr bool surface_contiguous(const ScreenSurface<Pixel> &) {
  return true;
}
inline bool surface_contiguous(const PixelView &view) {
  return view.pitch == view.width;
}

// The address of pixel (x, y), which the caller has clipped to the surface. On the screen the
// offset is the int32 y * 640 + x; on a view it is formed in ptrdiff_t, for it can pass 2^31
// elements wherever memory is that large.
template <class Pixel>
Pixel *surface_at(const ScreenSurface<Pixel> &surface, int32_t x, int32_t y) {
  return surface.pixels + (y * kScreenWidth + x);
}
inline uint32_t *surface_at(const PixelView &view, int32_t x, int32_t y) {
  return view.pixels + static_cast<ptrdiff_t>(y) * view.pitch + x;
}
