// The in-memory desktop's DirectDraw: one object, a primary surface that is the screen's memory,
// offscreen surfaces of the display's format, clippers bound to windows, a nearest-neighbour
// stretching blit.

#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/ddraw_status.h"
#include "platform/headless/desktop.h"

namespace headless {
namespace {

using namespace ddraw_status;
constexpr int kMaxBackBuffers = 3;
constexpr uint8_t kLostByte = 0xCD;  // what a restored surface holds: its contents are gone

struct Clipper final : IDirectDrawClipper {
  bool alive;
  HWND window;

  ULONG Release() override {
    log_call("Release(clipper%s)", alive ? "" : ", dead");
    alive = false;
    return 0;
  }
  HRESULT SetHWnd(DWORD flags, HWND handle) override {
    log_call("SetHWnd(0x%x, %s)", flags, window_of(handle) != nullptr ? "window" : "none");
    if (fails(HeadlessCall::kSetHWnd)) return kHeadlessFailure;
    window = handle;
    return DD_OK;
  }
};

struct Surface final : IDirectDrawSurface {
  bool alive, lost, locked, primary, back;
  Surface *chain[kMaxBackBuffers];  // a flipping chain's back buffers, on its front surface
  int32_t chain_length;
  int32_t width, height, pitch;
  DDPIXELFORMAT format;
  std::vector<uint8_t> own;  // offscreen memory; the primary's is the screen
  Clipper *clipper;

  const char *role() const { return primary ? "primary" : back ? "back" : "offscreen"; }
  // The primary surface is the screen as it is now, even after the test changed its size.
  void follow_screen() {
    if (!primary) return;
    width = desktop.screen_width;
    height = desktop.screen_height;
    pitch = desktop.pitch;
    format = desktop.format;
  }
  uint8_t *memory() { return primary ? desktop.screen.data() : own.data(); }

  ULONG Release() override {
    log_call("Release(%s%s)", role(), alive ? "" : ", dead");
    // A chain goes as a whole with its front surface.
    for (int32_t i = 0; i < chain_length; ++i)
      chain[i]->forget();
    chain_length = 0;
    forget();
    return 0;
  }
  void forget() {
    alive = false;
    own.clear();
    own.shrink_to_fit();
  }

  HRESULT Flip(IDirectDrawSurface *target, DWORD flags) override {
    log_call("Flip(%s, %s, 0x%x)", role(), target != nullptr ? "target" : "null", flags);
    if (fails(HeadlessCall::kFlip)) return kHeadlessFailure;
    if (!primary || chain_length == 0 || target != nullptr) return kInvalidParams;
    if (lost) return kHeadlessSurfaceLost;
    if (desktop.busy_flips > 0) {
      --desktop.busy_flips;
      return kStillDrawing;
    }
    // The buffers move one place forward: the first back buffer is shown, the shown one goes
    // to the end of the chain.
    std::swap(desktop.screen, chain[0]->own);
    for (int32_t i = 1; i < chain_length; ++i)
      std::swap(chain[i - 1]->own, chain[i]->own);
    return DD_OK;
  }

  HRESULT GetAttachedSurface(DDSCAPS *caps, IDirectDrawSurface **out) override {
    log_call("GetAttachedSurface(%s, 0x%x)", role(), caps->dwCaps);
    if (fails(HeadlessCall::kGetAttachedSurface)) return kHeadlessFailure;
    if (chain_length == 0 || (caps->dwCaps & DDSCAPS_BACKBUFFER) == 0) return kNotFound;
    *out = chain[0];
    return DD_OK;
  }

  HRESULT Blt(RECT *destination, IDirectDrawSurface *source_surface, RECT *source_rect, DWORD flags,
              DDBLTFX *effects) override;

  HRESULT GetPixelFormat(DDPIXELFORMAT *out) override {
    log_call("GetPixelFormat(%s)", role());
    if (fails(HeadlessCall::kGetPixelFormat)) return kHeadlessFailure;
    follow_screen();
    if (out == nullptr || out->dwSize != sizeof(DDPIXELFORMAT)) return kInvalidParams;
    *out = format;
    return DD_OK;
  }

  HRESULT Lock(RECT *rect, DDSURFACEDESC *desc, DWORD flags, HANDLE event) override {
    log_call("Lock(%s, %s, 0x%x, %p)", role(), rect != nullptr ? "rect" : "null", flags, event);
    if (fails(HeadlessCall::kLock)) return kHeadlessFailure;
    follow_screen();
    if (lost) return kHeadlessSurfaceLost;
    if (desc == nullptr || desc->dwSize != sizeof(DDSURFACEDESC) || rect != nullptr) {
      return kInvalidParams;
    }
    desc->dwFlags = DDSD_WIDTH | DDSD_HEIGHT | DDSD_CAPS;
    desc->dwWidth = static_cast<DWORD>(width);
    desc->dwHeight = static_cast<DWORD>(height);
    desc->lPitch = pitch;
    desc->lpSurface = memory();
    desc->ddpfPixelFormat = format;
    locked = true;
    return DD_OK;
  }

  HRESULT Restore() override {
    log_call("Restore(%s)", role());
    if (fails(HeadlessCall::kRestore)) return kHeadlessFailure;
    follow_screen();
    restore_contents();
    for (int32_t i = 0; i < chain_length; ++i)
      chain[i]->restore_contents();
    return DD_OK;
  }

  void restore_contents() {
    if (!lost) return;
    lost = false;
    const int32_t row = width * bytes_per_pixel(format);
    for (int32_t y = 0; y < height; ++y)
      std::memset(memory() + y * pitch, kLostByte, row);
  }

  HRESULT SetClipper(IDirectDrawClipper *attached) override {
    log_call("SetClipper(%s, %s)", role(), attached != nullptr ? "clipper" : "null");
    if (fails(HeadlessCall::kSetClipper)) return kHeadlessFailure;
    clipper = static_cast<Clipper *>(attached);
    return DD_OK;
  }

  HRESULT Unlock(void *at) override {
    log_call("Unlock(%s, %s)", role(), at == memory() ? "locked memory" : "other");
    if (!locked || at != memory()) return kInvalidParams;
    locked = false;
    return DD_OK;
  }
};

struct DirectDraw final : IDirectDraw {
  bool alive;
  HWND window;
  DWORD level;

  ULONG Release() override;
  HRESULT CreateClipper(DWORD flags, IDirectDrawClipper **out, IUnknown *outer) override;
  HRESULT CreateSurface(DDSURFACEDESC *desc, IDirectDrawSurface **out, IUnknown *outer) override;
  HRESULT create_chain(int32_t back_buffers, IDirectDrawSurface **out);
  HRESULT RestoreDisplayMode() override {
    log_call("RestoreDisplayMode");
    if (desktop.mode_changed) {
      desktop.mode_changed = false;
      desktop.screen_width = desktop.desktop_width;
      desktop.screen_height = desktop.desktop_height;
      desktop.format = desktop.desktop_format;
      make_screen();
      lose_all();
    }
    return DD_OK;
  }
  HRESULT SetDisplayMode(DWORD width, DWORD height, DWORD bit_count) override {
    log_call("SetDisplayMode(%u, %u, %u)", width, height, bit_count);
    if (fails(HeadlessCall::kSetDisplayMode)) return kHeadlessFailure;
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
      lose_all();
      return DD_OK;
    }
    return kInvalidMode;
  }
  void lose_all();
  HRESULT SetCooperativeLevel(HWND handle, DWORD flags) override {
    log_call("SetCooperativeLevel(%s, 0x%x)", window_of(handle) != nullptr ? "window" : "none",
             flags);
    // The normal level takes no window at all, as on Windows; the exclusive one needs one.
    const bool window_ok =
        window_of(handle) != nullptr || (handle == nullptr && flags == DDSCL_NORMAL);
    if (fails(HeadlessCall::kSetCooperativeLevel) || !window_ok) return kHeadlessFailure;
    window = handle;
    level = flags;
    return DD_OK;
  }
};

constexpr int kMaxSurfaces = 8, kMaxClippers = 4;
DirectDraw object;
Surface surfaces[kMaxSurfaces];
Clipper clippers[kMaxClippers];

HRESULT Surface::Blt(RECT *destination, IDirectDrawSurface *source_surface, RECT *source_rect,
                     DWORD flags, DDBLTFX *effects) {
  follow_screen();
  Surface *source = static_cast<Surface *>(source_surface);
  const RECT whole_source = source != nullptr ? RECT{0, 0, source->width, source->height} : RECT{};
  const RECT d = destination != nullptr ? *destination : RECT{0, 0, width, height};
  const RECT s = source_rect != nullptr ? *source_rect : whole_source;
  log_call("Blt(%s, %d, %d, %d, %d, %s, %d, %d, %d, %d, 0x%x, %s)", role(), d.left, d.top, d.right,
           d.bottom, source != nullptr ? source->role() : "null", s.left, s.top, s.right, s.bottom,
           flags, effects != nullptr ? "effects" : "null");
  if (fails(HeadlessCall::kBlt)) return kHeadlessFailure;
  if (source == nullptr) return kInvalidParams;
  if (lost || source->lost) return kHeadlessSurfaceLost;
  if (d.right <= d.left || d.bottom <= d.top || s.right <= s.left || s.bottom <= s.top ||
      s.left < 0 || s.top < 0 || s.right > source->width || s.bottom > source->height) {
    return kInvalidParams;
  }
  if (primary && desktop.refuse_offscreen_blits &&
      (d.left < 0 || d.top < 0 || d.right > width || d.bottom > height)) {
    return kInvalidRect;
  }
  // What may be written: this surface, and on the screen the clipper's window client area.
  RECT limit{0, 0, width, height};
  if (primary && clipper != nullptr) {
    const Window *window = window_of(clipper->window);
    const RECT client = window != nullptr ? client_in_screen(*window) : RECT{0, 0, 0, 0};
    if (client.left > limit.left) limit.left = client.left;
    if (client.top > limit.top) limit.top = client.top;
    if (client.right < limit.right) limit.right = client.right;
    if (client.bottom < limit.bottom) limit.bottom = client.bottom;
  }
  const int64_t dw = d.right - d.left, dh = d.bottom - d.top;
  const int64_t sw = s.right - s.left, sh = s.bottom - s.top;
  const int32_t bpp = bytes_per_pixel(format);
  const int32_t source_bpp = bytes_per_pixel(source->format);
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
    uint8_t *to = memory() + y * pitch + x0 * bpp;
    const size_t row_bytes = static_cast<size_t>(x1 - x0) * static_cast<size_t>(bpp);
    if (sy == previous_sy) {
      std::memcpy(to, to - pitch, row_bytes);  // the same source row as the line above
      continue;
    }
    previous_sy = sy;
    const uint8_t *from = source->memory() + sy * source->pitch;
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
void DirectDraw::lose_all() {
  for (Surface &surface : surfaces)
    surface.lost = surface.alive;
}

ULONG DirectDraw::Release() {
  log_call("Release(ddraw%s)", alive ? "" : ", dead");
  // What the object made goes with it.
  for (Clipper &clipper : clippers)
    clipper.alive = false;
  for (Surface &surface : surfaces) {
    surface.alive = false;
    surface.own.clear();
  }
  alive = false;
  return 0;
}

HRESULT DirectDraw::create_chain(int32_t back_buffers, IDirectDrawSurface **out) {
  Surface *made[1 + kMaxBackBuffers] = {};
  int32_t found = 0;
  for (Surface &surface : surfaces) {
    if (!surface.alive && found <= back_buffers) made[found++] = &surface;
  }
  if (found <= back_buffers) return kOutOfVideoMemory;
  for (int32_t i = 0; i <= back_buffers; ++i) {
    Surface &surface = *made[i];
    surface.alive = true;
    surface.lost = surface.locked = false;
    surface.primary = i == 0;
    surface.back = i != 0;
    surface.chain_length = 0;
    surface.clipper = nullptr;
    surface.format = desktop.format;
    surface.width = desktop.screen_width;
    surface.height = desktop.screen_height;
    surface.pitch = desktop.pitch;
    // Back buffers start as a copy of the screen's layout, padding included.
    if (i != 0) surface.own = desktop.screen;
  }
  for (int32_t i = 0; i < back_buffers; ++i)
    made[0]->chain[i] = made[i + 1];
  made[0]->chain_length = back_buffers;
  *out = made[0];
  return DD_OK;
}

HRESULT DirectDraw::CreateClipper(DWORD flags, IDirectDrawClipper **out, IUnknown *outer) {
  log_call("CreateClipper(0x%x, %s)", flags, outer != nullptr ? "outer" : "null");
  if (fails(HeadlessCall::kCreateClipper)) return kHeadlessFailure;
  for (Clipper &clipper : clippers) {
    if (clipper.alive) continue;
    clipper.alive = true;
    clipper.window = nullptr;
    *out = &clipper;
    return DD_OK;
  }
  return kHeadlessFailure;
}

HRESULT DirectDraw::CreateSurface(DDSURFACEDESC *desc, IDirectDrawSurface **out, IUnknown *outer) {
  char backs[32] = "";
  if ((desc->dwFlags & DDSD_BACKBUFFERCOUNT) != 0) {
    std::snprintf(backs, sizeof backs, ", backs=%u", desc->dwBackBufferCount);
  }
  log_call("CreateSurface(size=%s, flags=0x%x, caps=0x%x, %ux%u%s, %s)",
           desc->dwSize == sizeof(DDSURFACEDESC) ? "ok" : "wrong", desc->dwFlags,
           desc->ddsCaps.dwCaps, desc->dwWidth, desc->dwHeight, backs,
           outer != nullptr ? "outer" : "null");
  if (fails(HeadlessCall::kCreateSurface)) return kHeadlessFailure;
  if (desc->dwSize != sizeof(DDSURFACEDESC) || (desc->dwFlags & DDSD_CAPS) == 0) {
    return kInvalidParams;
  }
  const bool primary = (desc->ddsCaps.dwCaps & DDSCAPS_PRIMARYSURFACE) != 0;
  if (!primary && (desc->dwFlags & (DDSD_WIDTH | DDSD_HEIGHT)) != (DDSD_WIDTH | DDSD_HEIGHT)) {
    return kInvalidParams;
  }
  for (const Surface &surface : surfaces) {
    if (primary && surface.alive && surface.primary) return kPrimaryExists;
  }
  const bool chain = (desc->ddsCaps.dwCaps & (DDSCAPS_FLIP | DDSCAPS_COMPLEX)) != 0;
  if (chain) {
    const DWORD count = desc->dwBackBufferCount;
    if (!primary || (desc->dwFlags & DDSD_BACKBUFFERCOUNT) == 0 || count == 0) {
      return kInvalidParams;
    }
    if ((level & DDSCL_EXCLUSIVE) == 0) return kNoExclusiveMode;
    if (count > desktop.max_back_buffers || count > kMaxBackBuffers) return kOutOfVideoMemory;
    return create_chain(static_cast<int32_t>(count), out);
  }
  for (Surface &surface : surfaces) {
    if (surface.alive) continue;
    surface.alive = true;
    surface.lost = surface.locked = false;
    surface.back = false;
    surface.chain_length = 0;
    surface.primary = primary;
    surface.clipper = nullptr;
    surface.format = desktop.format;
    if (primary) {
      surface.width = desktop.screen_width;
      surface.height = desktop.screen_height;
      surface.pitch = desktop.pitch;
    } else {
      surface.width = static_cast<int32_t>(desc->dwWidth);
      surface.height = static_cast<int32_t>(desc->dwHeight);
      const int32_t row = surface.width * bytes_per_pixel(surface.format);
      surface.pitch = row + desktop.padding;
      surface.own.assign(static_cast<size_t>(surface.pitch) * surface.height, 0);
      for (int32_t y = 0; y < surface.height; ++y) {
        std::memset(surface.own.data() + y * surface.pitch + row, kHeadlessPadByte,
                    desktop.padding);
      }
    }
    *out = &surface;
    return DD_OK;
  }
  return kHeadlessFailure;
}

}  // namespace

void ddraw_reset() {
  object.alive = false;
  for (Surface &surface : surfaces) {
    surface.alive = false;
    surface.own.clear();
  }
  for (Clipper &clipper : clippers)
    clipper.alive = false;
}

void ddraw_lose_surfaces() {
  for (Surface &surface : surfaces)
    surface.lost = surface.alive;
}

int32_t ddraw_live_objects() {
  int32_t count = object.alive ? 1 : 0;
  for (const Surface &surface : surfaces)
    count += surface.alive ? 1 : 0;
  for (const Clipper &clipper : clippers)
    count += clipper.alive ? 1 : 0;
  return count;
}

HeadlessScreen ddraw_back_buffer() {
  for (const Surface &s : surfaces) {
    if (s.alive && s.primary && s.chain_length > 0) {
      const Surface &b = *s.chain[0];
      return {b.own.data(), b.width, b.height, b.pitch, bytes_per_pixel(b.format)};
    }
  }
  return {nullptr, 0, 0, 0, 0};
}

HeadlessScreen ddraw_offscreen() {
  for (int i = kMaxSurfaces - 1; i >= 0; --i) {
    const Surface &s = surfaces[i];
    if (s.alive && !s.primary && !s.back) {
      return {s.own.data(), s.width, s.height, s.pitch, bytes_per_pixel(s.format)};
    }
  }
  return {nullptr, 0, 0, 0, 0};
}

HRESULT WINAPI direct_draw_create(GUID *driver, IDirectDraw **out, IUnknown *outer) {
  log_call("DirectDrawCreate(%s, %s)", driver != nullptr ? "guid" : "null",
           outer != nullptr ? "outer" : "null");
  if (fails(HeadlessCall::kDirectDrawCreate) || object.alive) return kHeadlessFailure;
  object.alive = true;
  object.window = nullptr;
  object.level = 0;
  *out = &object;
  return DD_OK;
}

}  // namespace headless
