// DirectDraw on SDL2: the primary surface is the window's own surface (in window coordinates,
// moved by the window's position), offscreen surfaces are SDL surfaces in the window's pixel
// format, and a blit converts and scales onto the window and shows it.

#include "platform/sdl/backend.h"

namespace sdl_backend {
namespace {

constexpr HRESULT kFailure = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT kInvalidParams = static_cast<HRESULT>(0x80070057u);
constexpr HRESULT kSurfaceLost = static_cast<HRESULT>(0x887601C2u);
constexpr HRESULT kNoDisplay = static_cast<HRESULT>(0x88760230u);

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
  bool alive, primary, lost;
  SDL_Window *window;   // primary: the window it shows in
  Uint32 format;        // SDL's pixel format
  SDL_Surface *memory;  // offscreen: its pixels
  Clipper *clipper;

  ULONG Release() override {
    if (memory != nullptr) SDL_FreeSurface(memory);
    memory = nullptr;
    alive = false;
    return 0;
  }
  HRESULT Blt(RECT *destination, IDirectDrawSurface *source, RECT *source_rect, DWORD flags,
              DDBLTFX *effects) override;
  HRESULT GetPixelFormat(DDPIXELFORMAT *out) override;
  HRESULT Lock(RECT *rect, DDSURFACEDESC *desc, DWORD flags, HANDLE event) override;
  HRESULT Restore() override {
    if (!primary || !lost) return DD_OK;
    if (SDL_GetWindowSurface(window) == nullptr) return kSurfaceLost;
    lost = false;
    return DD_OK;
  }
  HRESULT SetClipper(IDirectDrawClipper *attached) override {
    clipper = static_cast<Clipper *>(attached);
    return DD_OK;
  }
  HRESULT Unlock(void *) override {
    if (memory == nullptr) return kInvalidParams;
    SDL_UnlockSurface(memory);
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
  HRESULT SetCooperativeLevel(HWND handle, DWORD) override {
    if (window_of(handle) == nullptr) return kInvalidParams;
    window = handle;
    return DD_OK;
  }
};

constexpr int kMaxSurfaces = 4, kMaxClippers = 2;
DirectDraw object;
Surface surfaces[kMaxSurfaces];
Clipper clippers[kMaxClippers];

// The format a window's pixels have on the display; SDL's 32-bit window surface is converted
// into it only by the display itself.
Uint32 display_format(SDL_Window *window) {
  const Uint32 format = SDL_GetWindowPixelFormat(window);
  return format != SDL_PIXELFORMAT_UNKNOWN ? format : static_cast<Uint32>(SDL_PIXELFORMAT_RGB888);
}

HRESULT Surface::GetPixelFormat(DDPIXELFORMAT *out) {
  if (out == nullptr || out->dwSize != sizeof(DDPIXELFORMAT)) return kInvalidParams;
  int bits = 0;
  Uint32 red = 0, green = 0, blue = 0, alpha = 0;
  *out = DDPIXELFORMAT{sizeof(DDPIXELFORMAT), 0, 0, 0, 0, 0, 0, 0};
  if (SDL_ISPIXELFORMAT_INDEXED(format) || SDL_ISPIXELFORMAT_FOURCC(format) ||
      !SDL_PixelFormatEnumToMasks(format, &bits, &red, &green, &blue, &alpha)) {
    out->dwRGBBitCount = SDL_BITSPERPIXEL(format);
    return DD_OK;  // not an RGB format: no DDPF_RGB
  }
  // Bits per pixel as stored: 5-5-5 takes 16 bits, 8-8-8 in a 32-bit word takes 32.
  out->dwFlags = DDPF_RGB;
  out->dwRGBBitCount = static_cast<DWORD>(SDL_BYTESPERPIXEL(format) * 8);
  out->dwRBitMask = red;
  out->dwGBitMask = green;
  out->dwBBitMask = blue;
  out->dwRGBAlphaBitMask = alpha;
  return DD_OK;
}

HRESULT Surface::Lock(RECT *rect, DDSURFACEDESC *desc, DWORD, HANDLE) {
  if (memory == nullptr || rect != nullptr || desc == nullptr ||
      desc->dwSize != sizeof(DDSURFACEDESC)) {
    return kInvalidParams;  // only offscreen surfaces are written directly, and only whole
  }
  if (SDL_LockSurface(memory) != 0) return kFailure;
  desc->dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
  desc->dwWidth = static_cast<DWORD>(memory->w);
  desc->dwHeight = static_cast<DWORD>(memory->h);
  desc->lPitch = memory->pitch;
  desc->lpSurface = memory->pixels;
  desc->ddpfPixelFormat.dwSize = sizeof(DDPIXELFORMAT);
  GetPixelFormat(&desc->ddpfPixelFormat);
  return DD_OK;
}

HRESULT Surface::Blt(RECT *destination, IDirectDrawSurface *source_surface, RECT *source_rect,
                     DWORD, DDBLTFX *) {
  Surface *source = static_cast<Surface *>(source_surface);
  if (!primary || source == nullptr || source->memory == nullptr || destination == nullptr) {
    return kInvalidParams;
  }
  if (lost) return kSurfaceLost;
  SDL_Surface *target = SDL_GetWindowSurface(window);
  if (target == nullptr) return kSurfaceLost;
  // Screen coordinates to the window's own.
  int x = 0, y = 0;
  SDL_GetWindowPosition(window, &x, &y);
  SDL_Rect to{destination->left - x, destination->top - y, destination->right - destination->left,
              destination->bottom - destination->top};
  SDL_Rect from{0, 0, source->memory->w, source->memory->h};
  if (source_rect != nullptr) {
    from = {source_rect->left, source_rect->top, source_rect->right - source_rect->left,
            source_rect->bottom - source_rect->top};
  }
  if (to.w <= 0 || to.h <= 0 || from.w <= 0 || from.h <= 0) return kInvalidParams;
  const bool same_size = to.w == from.w && to.h == from.h;
  const int status = same_size ? SDL_BlitSurface(source->memory, &from, target, &to)
                               : SDL_BlitScaled(source->memory, &from, target, &to);
  if (status != 0) return kFailure;
  if (to.w > 0 && to.h > 0) SDL_UpdateWindowSurfaceRects(window, &to, 1);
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
  Window *owner = window_of(window);
  if (desc == nullptr || desc->dwSize != sizeof(DDSURFACEDESC) || owner == nullptr) {
    return kInvalidParams;
  }
  Surface *slot = nullptr;
  for (Surface &surface : surfaces) {
    if (!surface.alive && slot == nullptr) slot = &surface;
  }
  if (slot == nullptr) return kFailure;
  const Uint32 format = display_format(owner->window);
  *slot = Surface{};
  slot->window = owner->window;
  slot->format = format;
  if ((desc->ddsCaps.dwCaps & DDSCAPS_PRIMARYSURFACE) != 0) {
    if (SDL_GetWindowSurface(owner->window) == nullptr) return kFailure;
    slot->primary = true;
  } else {
    if ((desc->dwFlags & (DDSD_WIDTH | DDSD_HEIGHT)) != (DDSD_WIDTH | DDSD_HEIGHT)) {
      return kInvalidParams;
    }
    slot->memory = SDL_CreateRGBSurfaceWithFormat(0, static_cast<int>(desc->dwWidth),
                                                  static_cast<int>(desc->dwHeight),
                                                  SDL_BITSPERPIXEL(format), format);
    if (slot->memory == nullptr) return kFailure;
    SDL_SetSurfaceBlendMode(slot->memory, SDL_BLENDMODE_NONE);
  }
  slot->alive = true;
  *out = slot;
  return DD_OK;
}

}  // namespace

void surfaces_lost(SDL_Window *window) {
  for (Surface &surface : surfaces) {
    if (surface.alive && surface.primary && surface.window == window) surface.lost = true;
  }
}

HRESULT WINAPI direct_draw_create(GUID *, IDirectDraw **out, IUnknown *) {
  if (!video_ready()) return kNoDisplay;
  if (object.alive) return kFailure;
  object.alive = true;
  object.window = nullptr;
  *out = &object;
  return DD_OK;
}

}  // namespace sdl_backend
