// The in-memory desktop's DirectDraw pixels: a primary surface that is the screen's memory,
// offscreen surfaces and back buffers of the display's format, a nearest-neighbour stretching
// blit limited by the clipper's window, flips that pass the buffers along, display modes.

#include <cstring>
#include <utility>
#include <vector>

#include "platform/headless/desktop.h"

namespace headless {
namespace {

using namespace ddraw_status;
using stand_in::Surface;
using stand_in::SurfaceRole;

constexpr uint8_t kLostByte = 0xCD;  // what a restored surface holds: its contents are gone

// The memory of each surface of the stand-in's pool but the primary, whose is the screen.
std::vector<uint8_t> own[stand_in::kMaxSurfaces];

std::vector<uint8_t> &own_of(const Surface &surface) {
  return own[&surface - stand_in::surface_at(0)];
}

HeadlessScreen screen_of(const Surface &surface) {
  return {own_of(surface).data(), surface.width, surface.height, surface.pitch,
          bytes_per_pixel(surface.format)};
}

}  // namespace

void ddraw_reset() {
  for (std::vector<uint8_t> &memory : own) {
    memory.clear();
    memory.shrink_to_fit();
  }
}

// The primary surface is the screen as it is now, even after the test changed its size; the
// others' memory moves with the flips.
void surface_sync(Surface &surface) {
  if (!surface.primary()) {
    surface.memory = own_of(surface).data();
    return;
  }
  surface.width = desktop.screen_width;
  surface.height = desktop.screen_height;
  surface.pitch = desktop.pitch;
  surface.format = desktop.format;
  surface.memory = desktop.screen.data();
}

HRESULT surface_create(Surface &surface) {
  surface.format = desktop.format;
  std::vector<uint8_t> &memory = own_of(surface);
  if (surface.role == SurfaceRole::kPrimary) {
    surface_sync(surface);
    return DD_OK;
  }
  if (surface.role == SurfaceRole::kBack) {
    // Back buffers start as a copy of the screen's layout, padding included.
    surface.width = desktop.screen_width;
    surface.height = desktop.screen_height;
    surface.pitch = desktop.pitch;
    memory = desktop.screen;
  } else {
    const int32_t row = surface.width * bytes_per_pixel(surface.format);
    surface.pitch = row + desktop.padding;
    memory.assign(static_cast<size_t>(surface.pitch) * surface.height, 0);
    for (int32_t y = 0; y < surface.height; ++y) {
      std::memset(memory.data() + y * surface.pitch + row, kHeadlessPadByte, desktop.padding);
    }
  }
  surface.memory = memory.data();
  return DD_OK;
}

void surface_release(Surface &surface) {
  std::vector<uint8_t> &memory = own_of(surface);
  memory.clear();
  memory.shrink_to_fit();
}

HRESULT flip(Surface &front) {
  if (desktop.busy_flips > 0) {
    --desktop.busy_flips;
    return kStillDrawing;
  }
  // The buffers move one place forward: the first back buffer is shown, the shown one goes to
  // the end of the chain.
  std::swap(desktop.screen, own_of(*front.chain[0]));
  for (int32_t i = 1; i < front.chain_length; ++i)
    std::swap(own_of(*front.chain[i - 1]), own_of(*front.chain[i]));
  return DD_OK;
}

HRESULT surface_restore(Surface &surface) {
  surface_sync(surface);
  const int32_t row = surface.width * bytes_per_pixel(surface.format);
  for (int32_t y = 0; y < surface.height; ++y)
    std::memset(surface.memory + y * surface.pitch, kLostByte, row);
  return DD_OK;
}

// On a cache line of its own: the speed of its stretching loops otherwise follows wherever the
// linker puts them (16 bytes further on cost a zoom of 2 a quarter of its frames).
__attribute__((aligned(64))) HRESULT blit(Surface &target, Surface &source, const RECT &d,
                                          const RECT &s) {
  if (target.primary() && desktop.refuse_offscreen_blits &&
      (d.left < 0 || d.top < 0 || d.right > target.width || d.bottom > target.height)) {
    return kInvalidRect;
  }
  // What may be written: this surface, and on the screen the clipper's window client area.
  RECT limit{0, 0, target.width, target.height};
  if (target.primary() && target.clipper != nullptr) {
    const stand_in::Window *window = stand_in::window_of(target.clipper->window);
    const RECT client = window != nullptr ? client_in_screen(*window) : RECT{0, 0, 0, 0};
    if (client.left > limit.left) limit.left = client.left;
    if (client.top > limit.top) limit.top = client.top;
    if (client.right < limit.right) limit.right = client.right;
    if (client.bottom < limit.bottom) limit.bottom = client.bottom;
  }
  const int64_t dw = int64_t{d.right} - d.left, dh = int64_t{d.bottom} - d.top;
  const int64_t sw = int64_t{s.right} - s.left, sh = int64_t{s.bottom} - s.top;
  const int32_t bpp = bytes_per_pixel(target.format);
  const int32_t source_bpp = bytes_per_pixel(source.format);
  const size_t copied = static_cast<size_t>(bpp < source_bpp ? bpp : source_bpp);
  const int64_t x0 = d.left > limit.left ? d.left : limit.left;
  const int64_t x1 = d.right < limit.right ? d.right : limit.right;
  const int64_t y0 = d.top > limit.top ? d.top : limit.top;
  const int64_t y1 = d.bottom < limit.bottom ? d.bottom : limit.bottom;
  if (x0 >= x1 || y0 >= y1) return DD_OK;
  const bool unscaled = dw == sw && bpp == source_bpp;
  // Nearest neighbour: the source column of every destination column, worked out once.
  static std::vector<int64_t> columns;
  if (!unscaled) {
    columns.resize(static_cast<size_t>(x1 - x0));
    for (int64_t x = x0; x < x1; ++x) {
      columns[static_cast<size_t>(x - x0)] = (s.left + (x - d.left) * sw / dw) * source_bpp;
    }
  }
  int64_t previous_sy = -1;
  for (int64_t y = y0; y < y1; ++y) {
    const int64_t sy = s.top + (y - d.top) * sh / dh;
    uint8_t *to = target.memory + y * target.pitch + x0 * bpp;
    const size_t row_bytes = static_cast<size_t>(x1 - x0) * static_cast<size_t>(bpp);
    if (sy == previous_sy) {
      std::memcpy(to, to - target.pitch, row_bytes);  // the same source row as the line above
      continue;
    }
    previous_sy = sy;
    const uint8_t *from = source.memory + sy * source.pitch;
    if (unscaled) {
      std::memcpy(to, from + (s.left + (x0 - d.left)) * source_bpp, row_bytes);
      continue;
    }
    const int64_t count = x1 - x0;
    const int64_t *column = columns.data();
    if (copied == 4 && bpp == 4) {
      for (int64_t i = 0; i < count; ++i)
        std::memcpy(to + i * 4, from + column[i], 4);
    } else if (copied == 2 && bpp == 2) {
      for (int64_t i = 0; i < count; ++i)
        std::memcpy(to + i * 2, from + column[i], 2);
    } else {
      for (int64_t i = 0; i < count; ++i)
        std::memcpy(to + i * bpp, from + column[i], copied);
    }
  }
  return DD_OK;
}

// A mode change loses every surface, as on Windows.
HRESULT set_display_mode(HWND, DWORD width, DWORD height, DWORD bit_count) {
  for (int32_t i = 0; i < desktop.mode_count; ++i) {
    const HeadlessMode &mode = desktop.modes[i];
    if (static_cast<DWORD>(mode.width) != width || static_cast<DWORD>(mode.height) != height ||
        mode.bit_count != bit_count) {
      continue;
    }
    if (!desktop.mode_changed) {
      desktop.mode_changed = true;
      desktop.desktop_width = desktop.screen_width;
      desktop.desktop_height = desktop.screen_height;
      desktop.desktop_format = desktop.format;
    }
    desktop.screen_width = mode.width;
    desktop.screen_height = mode.height;
    desktop.format = {32, mode.flags, 0, mode.bit_count, mode.red, mode.green, mode.blue, 0};
    make_screen();
    stand_in::lose_surfaces();
    return DD_OK;
  }
  return kInvalidMode;
}

void restore_display_mode() {
  if (!desktop.mode_changed) return;
  desktop.mode_changed = false;
  desktop.screen_width = desktop.desktop_width;
  desktop.screen_height = desktop.desktop_height;
  desktop.format = desktop.desktop_format;
  make_screen();
  stand_in::lose_surfaces();
}

HeadlessScreen ddraw_back_buffer() {
  for (int32_t i = 0; i < stand_in::kMaxSurfaces; ++i) {
    const Surface &s = *stand_in::surface_at(i);
    if (s.alive && s.primary() && s.chain_length > 0) return screen_of(*s.chain[0]);
  }
  return {nullptr, 0, 0, 0, 0};
}

HeadlessScreen ddraw_offscreen() {
  for (int32_t i = stand_in::kMaxSurfaces - 1; i >= 0; --i) {
    const Surface &s = *stand_in::surface_at(i);
    if (s.alive && s.role == SurfaceRole::kOffscreen) return screen_of(s);
  }
  return {nullptr, 0, 0, 0, 0};
}

}  // namespace headless
