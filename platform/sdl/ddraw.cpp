// DirectDraw on SDL2: the primary surface is the window's own surface (in window coordinates,
// moved by the window's position), offscreen surfaces are SDL surfaces in the window's pixel
// format, and a blit converts and scales onto the window and shows it. Exclusive fullscreen is
// a real mode switch where the display has the mode, else the desktop's own mode with the
// picture scaled to fit; a flipping chain is a back buffer shown by each flip.

#include "platform/ddraw_status.h"
#include "platform/sdl/backend.h"

namespace sdl_backend {
namespace {

using namespace ddraw_status;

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
  SDL_Surface *memory;  // offscreen and back buffer: its pixels
  Clipper *clipper;
  Surface *back;  // a flipping chain's back buffer, on its front surface

  ULONG Release() override {
    if (back != nullptr) back->Release();  // the chain goes as a whole
    back = nullptr;
    if (memory != nullptr) SDL_FreeSurface(memory);
    memory = nullptr;
    alive = false;
    return 0;
  }
  HRESULT Flip(IDirectDrawSurface *target, DWORD flags) override;
  HRESULT GetAttachedSurface(DDSCAPS *caps, IDirectDrawSurface **out) override {
    if (back == nullptr || caps == nullptr || (caps->dwCaps & DDSCAPS_BACKBUFFER) == 0) {
      return kNotFound;
    }
    *out = back;
    return DD_OK;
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
  DWORD level;
  SDL_Window *fullscreen;  // the window made fullscreen by SetDisplayMode
  int mode_width, mode_height;

  ULONG Release() override;
  HRESULT CreateClipper(DWORD flags, IDirectDrawClipper **out, IUnknown *outer) override;
  HRESULT CreateSurface(DDSURFACEDESC *desc, IDirectDrawSurface **out, IUnknown *outer) override;
  HRESULT RestoreDisplayMode() override;
  HRESULT SetCooperativeLevel(HWND handle, DWORD flags) override {
    if (window_of(handle) == nullptr) return kInvalidParams;
    window = handle;
    level = flags;
    return DD_OK;
  }
  HRESULT SetDisplayMode(DWORD width, DWORD height, DWORD bits_per_pixel) override;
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

// The picture fitted into the window with its aspect kept, centred; bars left black.
HRESULT Surface::Flip(IDirectDrawSurface *target, DWORD) {
  if (back == nullptr || target != nullptr) return kInvalidParams;
  if (lost) return kSurfaceLost;
  SDL_Surface *screen = SDL_GetWindowSurface(window);
  if (screen == nullptr) return kSurfaceLost;
  SDL_Surface *picture = back->memory;
  const int64_t sw = screen->w, sh = screen->h, pw = picture->w, ph = picture->h;
  SDL_Rect fit{0, 0, screen->w, screen->h};
  if (sw * ph <= sh * pw) {
    fit.h = static_cast<int>(ph * sw / pw);
  } else {
    fit.w = static_cast<int>(pw * sh / ph);
  }
  fit.x = (screen->w - fit.w) / 2;
  fit.y = (screen->h - fit.h) / 2;
  const SDL_Rect bars[4] = {{0, 0, screen->w, fit.y},
                            {0, fit.y + fit.h, screen->w, screen->h - fit.y - fit.h},
                            {0, fit.y, fit.x, fit.h},
                            {fit.x + fit.w, fit.y, screen->w - fit.x - fit.w, fit.h}};
  for (const SDL_Rect &bar : bars) {
    if (bar.w > 0 && bar.h > 0) SDL_FillRect(screen, &bar, 0);
  }
  const bool same_size = fit.w == picture->w && fit.h == picture->h;
  const int status = same_size ? SDL_BlitSurface(picture, nullptr, screen, &fit)
                               : SDL_BlitScaled(picture, nullptr, screen, &fit);
  if (status != 0) return kFailure;
  SDL_UpdateWindowSurface(window);
  return DD_OK;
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
  if (memory == nullptr || lost || rect != nullptr || desc == nullptr ||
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

// The display's own mode at width x height and this depth (bytes as stored: 32 for 8-8-8 in a
// 32-bit word), if it has one.
bool find_mode(int display, DWORD width, DWORD height, DWORD bits, SDL_DisplayMode &found) {
  const int count = SDL_GetNumDisplayModes(display);
  for (int i = 0; i < count; ++i) {
    SDL_DisplayMode mode{};
    if (SDL_GetDisplayMode(display, i, &mode) != 0) continue;
    if (static_cast<DWORD>(mode.w) == width && static_cast<DWORD>(mode.h) == height &&
        static_cast<DWORD>(SDL_BYTESPERPIXEL(mode.format) * 8) == bits) {
      found = mode;
      return true;
    }
  }
  return false;
}

HRESULT DirectDraw::SetDisplayMode(DWORD width, DWORD height, DWORD bits) {
  Window *owner = window_of(window);
  if (owner == nullptr || (level & DDSCL_EXCLUSIVE) == 0) return kNoExclusiveMode;
  SDL_Window *sdl_window = owner->window;
  const int display =
      SDL_GetWindowDisplayIndex(sdl_window) >= 0 ? SDL_GetWindowDisplayIndex(sdl_window) : 0;
  SDL_DisplayMode mode{};
  SDL_DisplayMode desktop{};
  if (find_mode(display, width, height, bits, mode)) {
    keep_display_mode();
    SDL_SetWindowSize(sdl_window, mode.w, mode.h);
    if (SDL_SetWindowDisplayMode(sdl_window, &mode) != 0 ||
        SDL_SetWindowFullscreen(sdl_window, SDL_WINDOW_FULLSCREEN) != 0) {
      return kInvalidMode;
    }
  } else if (SDL_GetDesktopDisplayMode(display, &desktop) == 0 &&
             static_cast<DWORD>(SDL_BYTESPERPIXEL(desktop.format) * 8) == bits) {
    // No such mode: the desktop's own, at its own depth, with the picture scaled to fit. The
    // window covers the display first, for desktops without a window manager to do it.
    SDL_Rect bounds{};
    if (SDL_GetDisplayBounds(display, &bounds) == 0) {
      SDL_SetWindowPosition(sdl_window, bounds.x, bounds.y);
      SDL_SetWindowSize(sdl_window, bounds.w, bounds.h);
    }
    if (SDL_SetWindowFullscreen(sdl_window, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
      return kInvalidMode;
    }
  } else {
    return kInvalidMode;
  }
  fullscreen = sdl_window;
  mode_width = static_cast<int>(width);
  mode_height = static_cast<int>(height);
  // The exclusive window comes to the front with the keyboard.
  SDL_ShowWindow(sdl_window);
  SDL_RaiseWindow(sdl_window);
  SDL_SetWindowInputFocus(sdl_window);
  surfaces_lost(sdl_window);
  return DD_OK;
}

HRESULT DirectDraw::RestoreDisplayMode() {
  if (fullscreen != nullptr) {
    SDL_SetWindowFullscreen(fullscreen, 0);
    display_mode_given_back();
    SDL_HideWindow(fullscreen);
    fullscreen = nullptr;
  }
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
  if ((desc->ddsCaps.dwCaps & (DDSCAPS_FLIP | DDSCAPS_COMPLEX)) != 0) {
    // A chain of one or two back buffers: one buffer drawn into and shown by each flip.
    if ((desc->ddsCaps.dwCaps & DDSCAPS_PRIMARYSURFACE) == 0 ||
        (desc->dwFlags & DDSD_BACKBUFFERCOUNT) == 0 || desc->dwBackBufferCount == 0 ||
        desc->dwBackBufferCount > 2) {
      return kInvalidParams;
    }
    if ((level & DDSCL_EXCLUSIVE) == 0 || fullscreen == nullptr) return kNoExclusiveMode;
    Surface *back = nullptr;
    for (Surface &surface : surfaces) {
      if (!surface.alive && &surface != slot && back == nullptr) back = &surface;
    }
    if (back == nullptr || SDL_GetWindowSurface(owner->window) == nullptr) return kFailure;
    *back = Surface{};
    back->window = owner->window;
    back->format = format;
    back->memory = SDL_CreateRGBSurfaceWithFormat(0, mode_width, mode_height,
                                                  SDL_BITSPERPIXEL(format), format);
    if (back->memory == nullptr) return kFailure;
    SDL_SetSurfaceBlendMode(back->memory, SDL_BLENDMODE_NONE);
    back->alive = true;
    slot->primary = true;
    slot->back = back;
  } else if ((desc->ddsCaps.dwCaps & DDSCAPS_PRIMARYSURFACE) != 0) {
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
  object = DirectDraw{};
  object.alive = true;
  *out = &object;
  return DD_OK;
}

}  // namespace sdl_backend
