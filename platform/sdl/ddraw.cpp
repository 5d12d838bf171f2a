// The SDL2 driver's DirectDraw pixels: the primary surface is the window's own surface (in
// window coordinates, moved by the window's position), offscreen surfaces are SDL surfaces in
// the window's pixel format, and a blit converts and scales onto the window and shows it.
// Exclusive fullscreen is a real mode switch where the display has the mode, else the desktop's
// own mode with the picture scaled to fit; a flipping chain's first back buffer is shown by each
// flip.

#include <cstring>

#include "platform/sdl/driver.h"

#if defined(TW_SDL_X11)
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#endif

namespace sdl_driver {
namespace {

using namespace ddraw_status;
using stand_in::Surface;
using stand_in::SurfaceRole;

SDL_Window *fullscreen;  // the window made fullscreen by SetDisplayMode
int mode_width, mode_height;
bool mode_switched;  // a real mode of the display's, not the desktop's with the picture fitted
// The focus came back, or the screen changed while the window had it: the mode may need
// switching again (SDL gives the desktop's back when the focus goes, and switches again only on
// a window manager's restore, which a desktop without one never sends).
bool refit_wanted;
int randr_event_base = -1;

SDL_Window *owner_of(const Surface &surface) {
  const Window *window = stand_in::window_of(surface.window);
  return window != nullptr ? native_window(*window) : nullptr;
}

SDL_Surface *memory_of(const Surface &surface) {
  return static_cast<SDL_Surface *>(surface.native);
}

// The format a window's pixels have on the display; SDL's 32-bit window surface is converted
// into it only by the display itself.
Uint32 display_format(SDL_Window *window) {
  const Uint32 format = SDL_GetWindowPixelFormat(window);
  return format != SDL_PIXELFORMAT_UNKNOWN ? format : static_cast<Uint32>(SDL_PIXELFORMAT_RGB888);
}

DDPIXELFORMAT described(Uint32 format) {
  DDPIXELFORMAT out{sizeof(DDPIXELFORMAT), 0, 0, 0, 0, 0, 0, 0};
  int bits = 0;
  Uint32 red = 0, green = 0, blue = 0, alpha = 0;
  if (SDL_ISPIXELFORMAT_INDEXED(format) || SDL_ISPIXELFORMAT_FOURCC(format) ||
      !SDL_PixelFormatEnumToMasks(format, &bits, &red, &green, &blue, &alpha)) {
    out.dwRGBBitCount = SDL_BITSPERPIXEL(format);
    return out;  // not an RGB format: no DDPF_RGB
  }
  // Bits per pixel as stored: 5-5-5 takes 16 bits, 8-8-8 in a 32-bit word takes 32.
  out.dwFlags = DDPF_RGB;
  out.dwRGBBitCount = static_cast<DWORD>(SDL_BYTESPERPIXEL(format) * 8);
  out.dwRBitMask = red;
  out.dwGBitMask = green;
  out.dwBBitMask = blue;
  out.dwRGBAlphaBitMask = alpha;
  return out;
}

HRESULT make_memory(Surface &surface, int width, int height, Uint32 format) {
  SDL_Surface *memory =
      SDL_CreateRGBSurfaceWithFormat(0, width, height, SDL_BITSPERPIXEL(format), format);
  if (memory == nullptr) return kFailure;
  SDL_SetSurfaceBlendMode(memory, SDL_BLENDMODE_NONE);
  surface.native = memory;
  surface.width = memory->w;
  surface.height = memory->h;
  surface.pitch = memory->pitch;
  surface.memory = static_cast<uint8_t *>(memory->pixels);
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

#if defined(TW_SDL_X11)
Display *x_display_of(SDL_Window *window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
  return info.info.x11.display;
}
#endif

// Whether the CRTC showing the window's corner is at the program's mode.
bool in_own_mode(SDL_Window *window) {
#if defined(TW_SDL_X11)
  Display *display = x_display_of(window);
  if (display == nullptr) return true;
  XRRScreenResources *resources = XRRGetScreenResourcesCurrent(display, DefaultRootWindow(display));
  if (resources == nullptr) return true;
  int x = 0, y = 0;
  SDL_GetWindowPosition(window, &x, &y);
  bool own = false;
  for (int i = 0; i < resources->ncrtc && !own; ++i) {
    XRRCrtcInfo *crtc = XRRGetCrtcInfo(display, resources, resources->crtcs[i]);
    if (crtc == nullptr) continue;
    const bool showing = crtc->mode != None && x >= crtc->x && y >= crtc->y &&
                         x < crtc->x + static_cast<int>(crtc->width) &&
                         y < crtc->y + static_cast<int>(crtc->height);
    own = showing && static_cast<int>(crtc->width) == mode_width &&
          static_cast<int>(crtc->height) == mode_height;
    XRRFreeCrtcInfo(crtc);
  }
  XRRFreeScreenResources(resources);
  return own;
#else
  (void)window;
  return true;
#endif
}

#if defined(TW_SDL_X11)
const XEvent *x_event_of(const SDL_Event *event) {
  if (event->type != SDL_SYSWMEVENT || event->syswm.msg == nullptr ||
      event->syswm.msg->subsystem != SDL_SYSWM_X11) {
    return nullptr;
  }
  return &event->syswm.msg->msg.x11.event;
}

::Window x_window_of(SDL_Window *window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return 0;
  return info.info.x11.window;
}
#endif

int on_event(void *, SDL_Event *event) {
  if (fullscreen == nullptr) return 0;
#if defined(TW_SDL_X11)
  // With no window manager, the window that took the focus going gives it back to the root
  // window, and the keys to the window under the pointer: SDL counts that as no focus, and the
  // program would stay inactive and out of its mode for good. Only the exclusive window being
  // there, it takes the focus itself.
  const XEvent *x_event = x_event_of(event);
  if (x_event != nullptr && x_event->type == FocusIn && x_event->xfocus.detail == NotifyPointer &&
      x_event->xfocus.window == x_window_of(fullscreen)) {
    SDL_SetWindowInputFocus(fullscreen);
  }
#endif
  if (!mode_switched) return 0;
  if (event->type == SDL_WINDOWEVENT && event->window.event == SDL_WINDOWEVENT_FOCUS_GAINED &&
      event->window.windowID == SDL_GetWindowID(fullscreen)) {
    refit_wanted = true;
  }
#if defined(TW_SDL_X11)
  // Another client's change of mode, or the desktop's given back by another program of ours:
  // whatever the server says changed (Xvfb tells a CRTC's new mode as its output's change), the
  // next flip looks whether the mode is still the program's.
  if (x_event != nullptr && randr_event_base >= 0 &&
      (x_event->type == randr_event_base + RRNotify ||
       x_event->type == randr_event_base + RRScreenChangeNotify) &&
      (SDL_GetWindowFlags(fullscreen) & SDL_WINDOW_INPUT_FOCUS) != 0) {
    refit_wanted = true;
  }
#endif
  return 0;
}

// Once per program: the focus's return and the screen's changes are watched.
void watch_mode_changes(SDL_Window *window) {
  static bool watching = false;
  if (watching) return;
  watching = true;
  SDL_AddEventWatch(on_event, nullptr);
#if defined(TW_SDL_X11)
  Display *display = x_display_of(window);
  int error_base = 0;
  if (display == nullptr || !XRRQueryExtension(display, &randr_event_base, &error_base)) {
    randr_event_base = -1;
    return;
  }
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  // SDL selects the outputs' changes on the root for itself; those stay selected.
  XRRSelectInput(display, DefaultRootWindow(display),
                 RRScreenChangeNotifyMask | RRCrtcChangeNotifyMask | RROutputChangeNotifyMask);
#else
  (void)window;
#endif
}

// The program's mode again, where the display is no longer in it.
void refit(SDL_Window *window) {
  refit_wanted = false;
  if (in_own_mode(window)) return;
  keep_display_mode(window);
  SDL_SetWindowFullscreen(window, 0);
  SDL_SetWindowSize(window, mode_width, mode_height);
  SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN);
  SDL_RaiseWindow(window);
  surfaces_lost(window);
}

}  // namespace

HRESULT surface_create(Surface &surface) {
  SDL_Window *owner = owner_of(surface);
  if (owner == nullptr) return kInvalidParams;
  const Uint32 format = display_format(owner);
  surface.format = described(format);
  switch (surface.role) {
    case SurfaceRole::kPrimary: {
      // A chain is the exclusive mode's only.
      if (surface.chain[0] != nullptr && fullscreen == nullptr) return kNoExclusiveMode;
      SDL_Surface *screen = window_surface(owner);
      if (screen == nullptr) {
        report_refusal("cannot draw into the window");
        return kFailure;
      }
      surface.width = screen->w;
      surface.height = screen->h;
      return DD_OK;
    }
    case SurfaceRole::kBack:
      return make_memory(surface, mode_width, mode_height, format);
    default:
      return make_memory(surface, surface.width, surface.height, format);
  }
}

void surface_sync(Surface &surface) {
  if (!surface.primary() && surface.alive) shown_take(surface, owner_of(surface));
}

void surface_release(Surface &surface) {
  shown_forget(surface);
  if (memory_of(surface) != nullptr) SDL_FreeSurface(memory_of(surface));
  surface.native = nullptr;
}

HRESULT surface_lock(Surface &surface) {
  return SDL_LockSurface(memory_of(surface)) == 0 ? DD_OK : kFailure;
}

void surface_unlock(Surface &surface) {
  SDL_UnlockSurface(memory_of(surface));
}

HRESULT surface_restore(Surface &surface) {
  if (!surface.primary()) return DD_OK;
  return window_surface(owner_of(surface)) != nullptr ? DD_OK : kSurfaceLost;
}

namespace {

// Where a picture of pw x ph goes in a window of sw x sh: as large as fits, its aspect kept,
// centred.
SDL_Rect fitted(int64_t sw, int64_t sh, int64_t pw, int64_t ph) {
  SDL_Rect fit{0, 0, static_cast<int>(sw), static_cast<int>(sh)};
  if (sw * ph <= sh * pw) {
    fit.h = static_cast<int>(ph * sw / pw);
  } else {
    fit.w = static_cast<int>(pw * sh / ph);
  }
  fit.x = static_cast<int>((sw - fit.w) / 2);
  fit.y = static_cast<int>((sh - fit.h) / 2);
  return fit;
}

// The mode's pixel shown at a window pixel's centre, rounding toward minus infinity.
int mode_coordinate(int at, int fit_at, int fit_size, int mode_size) {
  const int64_t numerator = (2 * (int64_t{at} - fit_at) + 1) * mode_size;
  const int64_t denominator = 2 * int64_t{fit_size};
  int64_t quotient = numerator / denominator;
  if (numerator % denominator != 0 && numerator < 0) --quotient;
  return static_cast<int>(quotient);
}

// Nearest-neighbour stretching by whole factors, each source pixel written factor times along
// the row and the row copied down: what SDL's scaled blit gives at such sizes, without its
// stepping for every pixel. False where it does not apply (SDL's blit does it then).
bool stretch_whole(const SDL_Surface *source, const SDL_Rect &from, SDL_Surface *target,
                   const SDL_Rect &to) {
  if (source->format->format != target->format->format || from.w <= 0 || from.h <= 0 ||
      to.w % from.w != 0 || to.h % from.h != 0 || from.x < 0 || from.y < 0 ||
      from.x + from.w > source->w || from.y + from.h > source->h || to.x < 0 || to.y < 0 ||
      to.x + to.w > target->w || to.y + to.h > target->h) {
    return false;
  }
  const int across = to.w / from.w, down = to.h / from.h;
  const int bytes = source->format->BytesPerPixel;
  const size_t row = static_cast<size_t>(to.w) * static_cast<size_t>(bytes);
  for (int y = 0; y < from.h; ++y) {
    const uint8_t *in = static_cast<const uint8_t *>(source->pixels) +
                        static_cast<intptr_t>(from.y + y) * source->pitch + from.x * bytes;
    uint8_t *out = static_cast<uint8_t *>(target->pixels) +
                   static_cast<intptr_t>(to.y + y * down) * target->pitch + to.x * bytes;
    if (bytes == 4) {
      for (int i = 0; i < from.w; ++i) {
        uint32_t pixel;
        std::memcpy(&pixel, in + i * 4, 4);
        for (int k = 0; k < across; ++k)
          std::memcpy(out + (i * across + k) * 4, &pixel, 4);
      }
    } else {
      for (int i = 0; i < from.w; ++i) {
        for (int k = 0; k < across; ++k)
          std::memcpy(out + (i * across + k) * bytes, in + i * bytes, static_cast<size_t>(bytes));
      }
    }
    for (int k = 1; k < down; ++k)
      std::memcpy(out + static_cast<intptr_t>(k) * target->pitch, out, row);
  }
  return true;
}

// A copy at the same size, by whole factors, or SDL's scaled blit: 0 when done.
int copy_scaled(SDL_Surface *source, SDL_Rect from, SDL_Surface *target, SDL_Rect to) {
  if (to.w == from.w && to.h == from.h) return SDL_BlitSurface(source, &from, target, &to);
  if (stretch_whole(source, from, target, to)) return 0;
  return SDL_BlitScaled(source, &from, target, &to);
}

}  // namespace

// A program in a display mode of its own sees the pointer in the mode's pixels: where the mode
// is the desktop's with the picture scaled to fit, positions go through that fit.
void mode_position(SDL_Window *window, int &x, int &y) {
  if (window == nullptr || window != fullscreen || mode_width <= 0 || mode_height <= 0) return;
  int sw = 0, sh = 0;
  SDL_GetWindowSize(window, &sw, &sh);
  const SDL_Rect fit = fitted(sw, sh, mode_width, mode_height);
  if (fit.w <= 0 || fit.h <= 0) return;
  x = mode_coordinate(x, fit.x, fit.w, mode_width);
  y = mode_coordinate(y, fit.y, fit.h, mode_height);
}

// The picture fitted into the window with its aspect kept, centred; bars left black.
HRESULT flip(Surface &front) {
  SDL_Window *window = owner_of(front);
  if (window != nullptr && window == fullscreen && mode_switched) {
    watch_display_mode_keeper(window);
    if (refit_wanted) refit(window);
  }
  Surface &back = *front.chain[0];
  if (window != nullptr && shown_in(back, window)) {
    SDL_UpdateWindowSurface(window);
    return DD_OK;
  }
  shown_give_back(window);
  SDL_Surface *screen = window_surface(window);
  if (screen == nullptr) return kSurfaceLost;
  SDL_Surface *picture = memory_of(back);
  SDL_Rect fit = fitted(screen->w, screen->h, picture->w, picture->h);
  const SDL_Rect bars[4] = {{0, 0, screen->w, fit.y},
                            {0, fit.y + fit.h, screen->w, screen->h - fit.y - fit.h},
                            {0, fit.y, fit.x, fit.h},
                            {fit.x + fit.w, fit.y, screen->w - fit.x - fit.w, fit.h}};
  for (const SDL_Rect &bar : bars) {
    if (bar.w > 0 && bar.h > 0) SDL_FillRect(screen, &bar, 0);
  }
  SDL_Rect whole{0, 0, picture->w, picture->h};
  if (copy_scaled(picture, whole, screen, fit) != 0) return kFailure;
  SDL_UpdateWindowSurface(window);
  return DD_OK;
}

HRESULT blit(Surface &target_surface, Surface &source, const RECT &destination,
             const RECT &from_rect) {
  // Only onto the window, from memory.
  SDL_Window *window = owner_of(target_surface);
  if (!target_surface.primary() || memory_of(source) == nullptr || window == nullptr) {
    return kInvalidParams;
  }
  // Screen coordinates to the window's own.
  int x = 0, y = 0;
  SDL_GetWindowPosition(window, &x, &y);
  SDL_Rect to{destination.left - x, destination.top - y, destination.right - destination.left,
              destination.bottom - destination.top};
  SDL_Rect from{from_rect.left, from_rect.top, from_rect.right - from_rect.left,
                from_rect.bottom - from_rect.top};
  // The source's pixels already where this blit would put them: only the showing is left.
  if (shown_in(source, window) && to.x == 0 && to.y == 0 && from.x == 0 && from.y == 0 &&
      to.w == source.width && to.h == source.height && from.w == to.w && from.h == to.h) {
    SDL_UpdateWindowSurfaceRects(window, &to, 1);
    return DD_OK;
  }
  shown_give_back(window);
  SDL_Surface *target = window_surface(window);
  if (target == nullptr) return kSurfaceLost;
  if (copy_scaled(memory_of(source), from, target, to) != 0) return kFailure;
  if (to.w > 0 && to.h > 0) SDL_UpdateWindowSurfaceRects(window, &to, 1);
  return DD_OK;
}

HRESULT set_display_mode(HWND handle, DWORD width, DWORD height, DWORD bits) {
  Window *owner = stand_in::window_of(handle);
  if (owner == nullptr) return kNoExclusiveMode;
  SDL_Window *sdl_window = native_window(*owner);
  const int display =
      SDL_GetWindowDisplayIndex(sdl_window) >= 0 ? SDL_GetWindowDisplayIndex(sdl_window) : 0;
  SDL_DisplayMode mode{};
  SDL_DisplayMode desktop{};
  bool real_mode = false;
  if (find_mode(display, width, height, bits, mode)) {
    keep_display_mode(sdl_window);
    real_mode = true;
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
    // A display whose pixels cannot be drawn (a palette, 10 bits a channel) has no depth to
    // offer: it is said once, in the windowed program's words.
    if (window_surface(sdl_window) == nullptr) report_refusal("cannot draw into the window");
    return kInvalidMode;
  }
  fullscreen = sdl_window;
  mode_switched = real_mode;
  refit_wanted = false;
  watch_mode_changes(sdl_window);
  mode_width = static_cast<int>(width);
  mode_height = static_cast<int>(height);
  // The exclusive window comes to the front with the keyboard.
  SDL_ShowWindow(sdl_window);
  SDL_RaiseWindow(sdl_window);
  SDL_SetWindowInputFocus(sdl_window);
  show_before_the_first_frame(sdl_window);
  surfaces_lost(sdl_window);
  return DD_OK;
}

void restore_display_mode() {
  if (fullscreen == nullptr) return;
  mode_switched = false;
  refit_wanted = false;
  SDL_SetWindowFullscreen(fullscreen, 0);
  display_mode_given_back();
  SDL_HideWindow(fullscreen);
  fullscreen = nullptr;
}

void surfaces_lost(SDL_Window *window) {
  const Window *owner = stand_in::window_with_native(window);
  if (owner != nullptr) stand_in::lose_primary_surfaces(stand_in::handle_of(owner));
}

}  // namespace sdl_driver
