// DirectDraw in the page: the primary surface is the canvas's 2D context; an offscreen surface
// is memory in the framebuffer's own layout (32 bits, 0x00RRGGBB), so the presenter's converter
// is a plain copy, and unlocking it hands its pixels over once in the canvas's layout (bytes R,
// G, B, A, opaque), which a blit puts onto the canvas, scaled to the destination. Measured with
// WebAssembly's vectors, the copy and the hand-over take 0.3 ms a 640 x 480 frame where the
// canvas's layout written by its converter (red low, alpha left 0) and an alpha pass take 0.7.
// The normal cooperative level only: a page has no display modes to switch, nor a flipping
// chain.

#include <cstdlib>

#include "platform/ddraw_status.h"
#include "platform/web/backend.h"

namespace web_backend {
namespace {

using namespace ddraw_status;

constexpr DWORD kRed = 0x00FF0000, kGreen = 0x0000FF00, kBlue = 0x000000FF;

struct Clipper final : IDirectDrawClipper {
  bool alive;
  HWND window;

  ULONG Release() override {
    alive = false;
    return 0;
  }
  HRESULT SetHWnd(DWORD, HWND handle) override {
    if (window_of(handle) == nullptr) return kInvalidParams;
    window = handle;
    return DD_OK;
  }
};

struct Surface final : IDirectDrawSurface {
  bool alive, primary, locked;
  int32_t width, height;  // offscreen: its size; its pixels are width * 4 bytes a row
  uint32_t *memory;
  uint32_t *shown;  // the pixels as last handed over, in the canvas's layout
  Clipper *clipper;

  ULONG Release() override {
    std::free(memory);
    std::free(shown);
    memory = shown = nullptr;
    alive = false;
    return 0;
  }
  HRESULT Blt(RECT *destination, IDirectDrawSurface *source, RECT *source_rect, DWORD flags,
              DDBLTFX *effects) override;
  HRESULT Flip(IDirectDrawSurface *, DWORD) override { return kNoExclusiveMode; }
  HRESULT GetAttachedSurface(DDSCAPS *, IDirectDrawSurface **) override { return kNotFound; }
  HRESULT GetPixelFormat(DDPIXELFORMAT *out) override {
    if (out == nullptr || out->dwSize != sizeof(DDPIXELFORMAT)) return kInvalidParams;
    *out = DDPIXELFORMAT{sizeof(DDPIXELFORMAT), DDPF_RGB, 0, 32, kRed, kGreen, kBlue, 0};
    return DD_OK;
  }
  HRESULT Lock(RECT *rect, DDSURFACEDESC *desc, DWORD, HANDLE) override {
    if (memory == nullptr || rect != nullptr || desc == nullptr ||
        desc->dwSize != sizeof(DDSURFACEDESC)) {
      return kInvalidParams;  // only offscreen surfaces are written directly, and only whole
    }
    desc->dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    desc->dwWidth = static_cast<DWORD>(width);
    desc->dwHeight = static_cast<DWORD>(height);
    desc->lPitch = width * 4;
    desc->lpSurface = memory;
    desc->ddpfPixelFormat.dwSize = sizeof(DDPIXELFORMAT);
    GetPixelFormat(&desc->ddpfPixelFormat);
    locked = true;
    return DD_OK;
  }
  HRESULT Restore() override { return DD_OK; }  // nothing in a page takes surfaces away
  HRESULT SetClipper(IDirectDrawClipper *attached) override {
    clipper = static_cast<Clipper *>(attached);
    return DD_OK;
  }
  HRESULT Unlock(void *) override {
    if (memory == nullptr || !locked) return kInvalidParams;
    locked = false;
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    for (size_t i = 0; i < count; ++i) {
      const uint32_t p = memory[i];
      shown[i] = 0xFF000000u | (p & 0x0000FF00u) | ((p >> 16) & 0xFFu) | ((p & 0xFFu) << 16);
    }
    return DD_OK;
  }
};

struct DirectDraw final : IDirectDraw {
  bool alive;
  HWND window;

  ULONG Release() override;
  HRESULT CreateClipper(DWORD flags, IDirectDrawClipper **out, IUnknown *outer) override;
  HRESULT CreateSurface(DDSURFACEDESC *desc, IDirectDrawSurface **out, IUnknown *outer) override;
  HRESULT RestoreDisplayMode() override { return DD_OK; }
  HRESULT SetCooperativeLevel(HWND handle, DWORD flags) override {
    if (window_of(handle) == nullptr) return kInvalidParams;
    if ((flags & (DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN)) != 0) return kNoExclusiveMode;
    window = handle;
    return DD_OK;
  }
  HRESULT SetDisplayMode(DWORD, DWORD, DWORD) override { return kNoExclusiveMode; }
};

constexpr int kMaxSurfaces = 4, kMaxClippers = 2;
DirectDraw object;
Surface surfaces[kMaxSurfaces];
Clipper clippers[kMaxClippers];

HRESULT Surface::Blt(RECT *destination, IDirectDrawSurface *source_surface, RECT *source_rect,
                     DWORD, DDBLTFX *) {
  Surface *source = static_cast<Surface *>(source_surface);
  Window *window = clipper != nullptr ? window_of(clipper->window) : nullptr;
  if (!primary || source == nullptr || source->shown == nullptr || destination == nullptr) {
    return kInvalidParams;
  }
  RECT from{0, 0, source->width, source->height};
  if (source_rect != nullptr) from = *source_rect;
  if (from.left < 0 || from.top < 0 || from.right > source->width || from.bottom > source->height) {
    return kInvalidParams;
  }
  const LONG from_width = from.right - from.left, from_height = from.bottom - from.top;
  const LONG to_width = destination->right - destination->left;
  const LONG to_height = destination->bottom - destination->top;
  if (from_width <= 0 || from_height <= 0 || to_width <= 0 || to_height <= 0) {
    return kInvalidParams;
  }
  // Screen coordinates to the canvas's own; the canvas itself clips what falls outside it.
  const int32_t x = window != nullptr ? window->x : 0, y = window != nullptr ? window->y : 0;
  web_blit(source->shown, source->width, source->height, from.left, from.top, from_width,
           from_height, destination->left - x, destination->top - y, to_width, to_height);
  return DD_OK;
}

ULONG DirectDraw::Release() {
  // What the object made goes with it.
  for (Surface &surface : surfaces) {
    if (surface.alive) surface.Release();
  }
  for (Clipper &clipper : clippers)
    clipper.alive = false;
  alive = false;
  return 0;
}

HRESULT DirectDraw::CreateClipper(DWORD, IDirectDrawClipper **out, IUnknown *) {
  for (Clipper &clipper : clippers) {
    if (clipper.alive) continue;
    clipper.alive = true;
    clipper.window = nullptr;
    *out = &clipper;
    return DD_OK;
  }
  return kFailure;
}

HRESULT DirectDraw::CreateSurface(DDSURFACEDESC *desc, IDirectDrawSurface **out, IUnknown *) {
  if (desc == nullptr || desc->dwSize != sizeof(DDSURFACEDESC) || window_of(window) == nullptr) {
    return kInvalidParams;
  }
  const DWORD caps = desc->ddsCaps.dwCaps;
  if ((caps & (DDSCAPS_FLIP | DDSCAPS_COMPLEX)) != 0) return kNoExclusiveMode;
  Surface *slot = nullptr;
  for (Surface &surface : surfaces) {
    if (!surface.alive && slot == nullptr) slot = &surface;
  }
  if (slot == nullptr) return kFailure;
  *slot = Surface{};
  if ((caps & DDSCAPS_PRIMARYSURFACE) != 0) {
    for (const Surface &surface : surfaces) {
      if (surface.alive && surface.primary) return kPrimaryExists;
    }
    slot->primary = true;
  } else {
    if ((desc->dwFlags & (DDSD_WIDTH | DDSD_HEIGHT)) != (DDSD_WIDTH | DDSD_HEIGHT) ||
        desc->dwWidth == 0 || desc->dwHeight == 0 || desc->dwWidth > 16384 ||
        desc->dwHeight > 16384) {
      return kInvalidParams;
    }
    slot->width = static_cast<int32_t>(desc->dwWidth);
    slot->height = static_cast<int32_t>(desc->dwHeight);
    const size_t bytes = size_t{desc->dwWidth} * desc->dwHeight * 4;
    slot->memory = static_cast<uint32_t *>(std::calloc(bytes / 4, 4));
    slot->shown = static_cast<uint32_t *>(std::calloc(bytes / 4, 4));
    if (slot->memory == nullptr || slot->shown == nullptr) {
      slot->Release();
      return kOutOfVideoMemory;
    }
    // Black until the first hand-over, as the new surface's memory is.
    for (size_t i = 0; i < bytes / 4; ++i)
      slot->shown[i] = 0xFF000000u;
  }
  slot->alive = true;
  *out = slot;
  return DD_OK;
}

}  // namespace

// No display without a 2D context for the page's canvas.
HRESULT WINAPI direct_draw_create(GUID *, IDirectDraw **out, IUnknown *) {
  if (out == nullptr) return kInvalidParams;
  if (web_display_available() == 0) return kNoDisplay;
  object = DirectDraw{};
  object.alive = true;
  *out = &object;
  return DD_OK;
}

}  // namespace web_backend
