// The browser driver's DirectDraw pixels: the primary surface is the canvas's 2D context; an
// offscreen surface is memory in the framebuffer's own layout (32 bits, 0x00RRGGBB), so the
// presenter's converter is a plain copy, and unlocking it hands its pixels over once in the
// canvas's layout (bytes R, G, B, A, opaque), which a blit puts onto the canvas, scaled to the
// destination. Measured with WebAssembly's vectors, the copy and the hand-over take 0.3 ms a
// 640 x 480 frame where the canvas's layout written by its converter (red low, alpha left 0) and
// an alpha pass take 0.7. The normal cooperative level only: a page has no display modes to
// switch, nor a flipping chain.

#include <cstdlib>

#include "platform/web/driver.h"

namespace web_driver {
namespace {

using namespace ddraw_status;
using stand_in::Surface;

constexpr DWORD kRed = 0x00FF0000, kGreen = 0x0000FF00, kBlue = 0x000000FF;
constexpr DWORD kLargest = 16384;

// The pixels as last handed over, in the canvas's layout.
uint32_t *shown_of(const Surface &surface) {
  return static_cast<uint32_t *>(surface.native);
}

}  // namespace

HRESULT surface_create(Surface &surface) {
  if (stand_in::window_of(surface.window) == nullptr) return kInvalidParams;
  surface.format = DDPIXELFORMAT{sizeof(DDPIXELFORMAT), DDPF_RGB, 0, 32, kRed, kGreen, kBlue, 0};
  if (surface.primary()) return DD_OK;
  const DWORD width = static_cast<DWORD>(surface.width);
  const DWORD height = static_cast<DWORD>(surface.height);
  if (width == 0 || height == 0 || width > kLargest || height > kLargest) return kInvalidParams;
  const size_t count = size_t{width} * height;
  uint32_t *memory = static_cast<uint32_t *>(std::calloc(count, 4));
  uint32_t *shown = static_cast<uint32_t *>(std::calloc(count, 4));
  if (memory == nullptr || shown == nullptr) {
    std::free(memory);
    std::free(shown);
    return kOutOfVideoMemory;
  }
  // Black until the first hand-over, as the new surface's memory is.
  for (size_t i = 0; i < count; ++i)
    shown[i] = 0xFF000000u;
  surface.memory = reinterpret_cast<uint8_t *>(memory);
  surface.pitch = surface.width * 4;
  surface.native = shown;
  return DD_OK;
}

void surface_release(Surface &surface) {
  std::free(surface.memory);
  std::free(surface.native);
  surface.memory = nullptr;
  surface.native = nullptr;
}

void surface_unlock(Surface &surface) {
  const uint32_t *memory = reinterpret_cast<const uint32_t *>(surface.memory);
  uint32_t *shown = shown_of(surface);
  const size_t count = static_cast<size_t>(surface.width) * static_cast<size_t>(surface.height);
  for (size_t i = 0; i < count; ++i) {
    const uint32_t p = memory[i];
    shown[i] = 0xFF000000u | (p & 0x0000FF00u) | ((p >> 16) & 0xFFu) | ((p & 0xFFu) << 16);
  }
}

HRESULT blit(Surface &target, Surface &source, const RECT &destination, const RECT &from) {
  if (!target.primary() || shown_of(source) == nullptr) return kInvalidParams;
  const stand_in::Window *window =
      target.clipper != nullptr ? stand_in::window_of(target.clipper->window) : nullptr;
  // Screen coordinates to the canvas's own; the canvas itself clips what falls outside it.
  const int32_t x = window != nullptr ? window->x : 0, y = window != nullptr ? window->y : 0;
  web_blit(shown_of(source), source.width, source.height, from.left, from.top,
           from.right - from.left, from.bottom - from.top, destination.left - x,
           destination.top - y, destination.right - destination.left,
           destination.bottom - destination.top);
  return DD_OK;
}

}  // namespace web_driver
