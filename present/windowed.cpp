// The windowed presenter: a centred, resizable window whose client area shows each frame,
// converted into an offscreen surface of the display's format and stretched onto the primary
// surface by one clipped blit (or, in the scale modes that keep the aspect, blitted into its
// part of the client area with black bars around). DirectDraw at the normal cooperative level.

#include <cstdint>
#include <cstring>

#include "platform/win32.h"
#include "present/convert.h"
#include "present/display.h"
#include "present/display_window.h"
#include "present/input_state.h"
#include "present/pacing_state.h"
#include "present/presenter.h"
#include "present/scale.h"
#include "present/window.h"

namespace {

struct WindowedPresenter {
  HMODULE library;
  IDirectDraw *ddraw;
  IDirectDrawSurface *primary;
  IDirectDrawSurface *offscreen;
  IDirectDrawClipper *clipper;
  HWND window;
  HMENU system_menu;
  int32_t width, height;
  int32_t window_width, window_height;
  WNDCLASSA window_class;
  RowConverter converter;
  ScreensaverSetting screensaver;
  // The bars around a picture that keeps its aspect: one black pixel, stretched. Made when first
  // needed, so that a program that only stretches makes exactly the surfaces it always did.
  IDirectDrawSurface *black;
  bool fullscreen;
  LONG frame_left, frame_top;  // the frame's offsets from the client area, as the open found them
  RECT windowed_rect;  // the outer rectangle to give back when the screen is covered no more
};

WindowedPresenter presenter;

struct ZoomEntry {
  UINT id;
  const char *text;
};

// The zoom factor of a command is its id AND 7.
constexpr ZoomEntry kZoomEntries[] = {
    {1025, "Zoom 1 x 1"},
    {1026, "Zoom 2 x 2"},
    {1028, "Zoom 4 x 4"},
};
constexpr WPARAM kZoomCommandMask = 0xFFFFFFF0, kZoomCommandBase = 1024;

// Centring offset: an arithmetic shift, so an odd negative difference rounds toward minus
// infinity.
int centred(int screen, int32_t size) {
  return static_cast<int>(static_cast<int32_t>(screen - size) >> 1);
}

// The source offset, rounded to nearest, that lies `offset` destination pixels into a span of
// destination_size showing source_size pixels: exact in 64-bit integers.
LONG source_edge(int64_t offset, int64_t destination_size, int64_t source_size) {
  return static_cast<LONG>((2 * offset * source_size + destination_size) / (2 * destination_size));
}

// Clips one axis of the blit to [0, screen): the destination edges to the screen and the source
// edges to the matching part of the picture, so that the stretch stays what it was. False when
// nothing of it is on the screen.
bool clip_axis(LONG &destination_low, LONG &destination_high, LONG &source_low, LONG &source_high,
               LONG screen) {
  const LONG low = destination_low > 0 ? destination_low : 0;
  const LONG high = destination_high < screen ? destination_high : screen;
  const int64_t size = int64_t{destination_high} - destination_low;
  const int64_t source_size = int64_t{source_high} - source_low;
  if (low >= high || source_size <= 0) return false;
  LONG first = source_low + source_edge(low - destination_low, size, source_size);
  LONG last = source_low + source_edge(high - destination_low, size, source_size);
  // A sliver narrower than half a source pixel still shows the one it lies on.
  if (first == last) {
    if (last < source_high) {
      ++last;
    } else {
      --first;
    }
  }
  destination_low = low;
  destination_high = high;
  source_low = first;
  source_high = last;
  return true;
}

// An edge moved by an offset, saturating: a window placed near the ends of int32 cannot wrap its
// rectangle round.
LONG moved(LONG edge, LONG offset) {
  const int64_t sum = int64_t{edge} + offset;
  return static_cast<LONG>(sum < INT32_MIN ? INT32_MIN : sum > INT32_MAX ? INT32_MAX : sum);
}

// A rectangle of the client area on the screen.
RECT on_screen(const POINT &origin, LONG left, LONG top, LONG right, LONG bottom) {
  return {moved(left, origin.x), moved(top, origin.y), moved(right, origin.x),
          moved(bottom, origin.y)};
}

// One blit onto the primary surface, the rectangles' stretch kept where the display refuses a
// destination that runs off the screen.
void blit_onto_screen(RECT destination, IDirectDrawSurface *source, RECT from) {
  const HRESULT result = presenter.primary->Blt(&destination, source, &from, DDBLT_WAIT, nullptr);
  if (result != DDERR_INVALIDRECT) return;
  // Some DirectDraws (Wine's) refuse a destination that runs off the screen, clipper or not: the
  // picture would freeze while the window lies partly outside. The part on the screen goes alone.
  if (!clip_axis(destination.left, destination.right, from.left, from.right,
                 GetSystemMetrics(SM_CXSCREEN)) ||
      !clip_axis(destination.top, destination.bottom, from.top, from.bottom,
                 GetSystemMetrics(SM_CYSCREEN))) {
    return;
  }
  presenter.primary->Blt(&destination, source, &from, DDBLT_WAIT, nullptr);
}

// The black pixel of the bars, made on first use and filled again before every use: a restored
// surface has lost what it held. False when the display gives none: the bars are then left as
// they are.
bool black_ready() {
  WindowedPresenter &p = presenter;
  if (p.black == nullptr) {
    DDSURFACEDESC desc{};
    desc.dwSize = sizeof desc;
    desc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH;
    desc.dwWidth = 1;
    desc.dwHeight = 1;
    desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN;
    if (failed(p.ddraw->CreateSurface(&desc, &p.black, nullptr))) {
      p.black = nullptr;
      return false;
    }
  }
  p.black->Restore();
  DDSURFACEDESC desc{};
  desc.dwSize = sizeof desc;
  if (failed(p.black->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr))) return false;
  // Zero is black in every RGB format; one row of one pixel.
  if (desc.lPitch > 0) std::memset(desc.lpSurface, 0, static_cast<size_t>(desc.lPitch));
  p.black->Unlock(desc.lpSurface);
  return true;
}

// The client area around the picture, in black.
void blit_bars(const POINT &origin, const RECT &client, const PictureRect &picture) {
  const LONG left = picture.x, top = picture.y;
  const LONG right = picture.x + picture.width, bottom = picture.y + picture.height;
  const RECT bars[] = {
      {0, 0, client.right, top},
      {0, bottom, client.right, client.bottom},
      {0, top, left, bottom},
      {right, top, client.right, bottom},
  };
  bool ready = false;
  for (const RECT &bar : bars) {
    if (bar.right <= bar.left || bar.bottom <= bar.top) continue;
    if (!ready && !(ready = black_ready())) return;
    blit_onto_screen(on_screen(origin, bar.left, bar.top, bar.right, bar.bottom), presenter.black,
                     RECT{0, 0, 1, 1});
  }
}

void screen_blit() {
  WindowedPresenter &p = presenter;
  if (p.primary == nullptr) return;
  POINT origin{0, 0};
  ClientToScreen(p.window, &origin);
  RECT client{0, 0, 0, 0};
  GetClientRect(p.window, &client);
  input_set_client(client.right, client.bottom);
  const int32_t mode = input_scale();
  // Stretched, the picture is the client area, even an empty one (the blit then fails, ignored).
  const PictureRect picture =
      mode == SCREEN_SCALE_STRETCH
          ? PictureRect{0, 0, client.right, client.bottom}
          : picture_rect(mode, p.width, p.height, client.right, client.bottom);
  if (mode == SCREEN_SCALE_STRETCH || (picture.width > 0 && picture.height > 0)) {
    blit_onto_screen(on_screen(origin, picture.x, picture.y, picture.x + picture.width,
                               picture.y + picture.height),
                     p.offscreen, RECT{0, 0, p.width, p.height});
  }
  if (mode != SCREEN_SCALE_STRETCH) blit_bars(origin, client, picture);
}

// The window's style, and so its frame: covering the screen or an ordinary window again.
void restyle(bool covering) {
  const DWORD style = (covering ? WS_POPUP : WS_OVERLAPPEDWINDOW) | WS_VISIBLE;
  SetWindowLongA(presenter.window, GWL_STYLE, static_cast<LONG>(style));
  presenter.fullscreen = covering;
  input_set_covering(covering);
}

// The window as it was before it covered the screen: the client area on the screen with the
// frame that the open measured around it.
RECT outer_rect() {
  WindowedPresenter &p = presenter;
  POINT origin{0, 0};
  ClientToScreen(p.window, &origin);
  RECT client{0, 0, 0, 0};
  GetClientRect(p.window, &client);
  const LONG frame_right = p.window_width - p.width + p.frame_left;
  const LONG frame_bottom = p.window_height - p.height + p.frame_top;
  return {moved(origin.x, p.frame_left), moved(origin.y, p.frame_top),
          moved(moved(origin.x, client.right), frame_right),
          moved(moved(origin.y, client.bottom), frame_bottom)};
}

// A client area of factor x the frame, plus the frame and caption that the open measured: the
// window's outer size is not a multiple of anything.
void zoom(int32_t factor) {
  WindowedPresenter &p = presenter;
  UINT flags = SWP_NOZORDER;
  if (p.fullscreen) {
    restyle(false);
    flags |= SWP_FRAMECHANGED;
  }
  const int32_t frame_width = p.window_width - p.width;
  const int32_t frame_height = p.window_height - p.height;
  const int32_t width = factor * p.width + frame_width;
  const int32_t height = factor * p.height + frame_height;
  const int screen_width = GetSystemMetrics(SM_CXSCREEN);
  const int screen_height = GetSystemMetrics(SM_CYSCREEN);
  SetWindowPos(p.window, nullptr, centred(screen_width, width), centred(screen_height, height),
               width, height, flags);
  // The system may give less than asked: Windows (and Wine) cap a window near the screen's
  // size. Placed for the full size, such a window would lie almost wholly off the screen, so it
  // is centred again for the size it got (its frame is the open's, around the client area).
  RECT client{0, 0, 0, 0};
  if (!GetClientRect(p.window, &client)) return;
  const int32_t got_width = client.right + frame_width;
  const int32_t got_height = client.bottom + frame_height;
  if (got_width >= width && got_height >= height) return;
  SetWindowPos(p.window, nullptr, centred(screen_width, got_width),
               centred(screen_height, got_height), got_width, got_height, SWP_NOZORDER);
}

LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  input_observe(window, message, wparam, lparam, true);
  switch (message) {
    case WM_PAINT:
      screen_blit();
      return DefWindowProcA(window, message, wparam, lparam);
    case WM_SETCURSOR:
      // Hidden over the picture only: the frame's edges keep their own pointers.
      if (display_cursor() == nullptr && (lparam & 0xFFFF) == HTCLIENT) {
        SetCursor(nullptr);
        return TRUE;
      }
      return DefWindowProcA(window, message, wparam, lparam);
    case WM_SYSCOMMAND:
      if ((wparam & kZoomCommandMask) == kZoomCommandBase) {
        zoom(static_cast<int32_t>(wparam & 7));
        return 0;
      }
      break;
    default:
      break;
  }
  return display_window_message(window, message, wparam, lparam);
}

}  // namespace

int32_t screen_open(const char *title, int32_t width, int32_t height) {
  if (!display_open_fits(title, width, height)) return 0;
  WindowedPresenter &p = presenter;
  p.width = width;
  p.height = height;
  if (!display_create(p.library, p.ddraw)) return 0;

  const HINSTANCE program = GetModuleHandleA(nullptr);
  p.window_class = WNDCLASSA{};
  p.window_class.style = CS_HREDRAW | CS_VREDRAW;
  p.window_class.lpfnWndProc = window_procedure;
  p.window_class.hInstance = program;
  p.window_class.hIcon = LoadIconA(program, "IDI_MAIN");
  p.window_class.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  p.window_class.lpszClassName = title;
  RegisterClassA(&p.window_class);
  display_window_opening(p.window_class.hCursor);

  RECT outer{0, 0, width, height};
  AdjustWindowRect(&outer, WS_OVERLAPPEDWINDOW, FALSE);
  const int32_t window_width = outer.right - outer.left;
  const int32_t window_height = outer.bottom - outer.top;
  const int x = centred(GetSystemMetrics(SM_CXSCREEN), window_width);
  const int y = centred(GetSystemMetrics(SM_CYSCREEN), window_height);
  p.window = CreateWindowExA(0, title, title, WS_OVERLAPPEDWINDOW, x, y, window_width,
                             window_height, nullptr, nullptr, nullptr, nullptr);
  // The normal cooperative level takes a null window too: without this the demo would run with
  // no window to end it from.
  if (p.window == nullptr) return 0;
  ShowWindow(p.window, SW_SHOWNORMAL);

  p.system_menu = GetSystemMenu(p.window, FALSE);
  for (const ZoomEntry &entry : kZoomEntries) {
    AppendMenuA(p.system_menu, MF_STRING, entry.id, entry.text);
  }
  p.window_width = window_width;
  p.window_height = window_height;
  // Where the frame begins, left of and above the client area: the rest is the size's.
  p.frame_left = outer.left;
  p.frame_top = outer.top;

  if (failed(p.ddraw->SetCooperativeLevel(p.window, DDSCL_NORMAL))) return 0;

  DDSURFACEDESC desc{};
  desc.dwSize = sizeof desc;
  desc.dwFlags = DDSD_CAPS;
  desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_VIDEOMEMORY;
  if (failed(p.ddraw->CreateSurface(&desc, &p.primary, nullptr))) return 0;

  desc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH;
  desc.dwWidth = static_cast<DWORD>(width);
  desc.dwHeight = static_cast<DWORD>(height);
  desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN;
  if (failed(p.ddraw->CreateSurface(&desc, &p.offscreen, nullptr))) return 0;

  if (failed(p.ddraw->CreateClipper(0, &p.clipper, nullptr))) return 0;
  if (failed(p.clipper->SetHWnd(0, p.window))) return 0;
  if (failed(p.primary->SetClipper(p.clipper))) return 0;

  p.converter = display_converter(p.primary);
  if (p.converter == nullptr) return 0;

  screensaver_switch_off(p.screensaver);
  display_window_opened(p.window);
  // A window just shown is the active one.
  input_open(width, height, width, height, true);
  pacing_open(p.window);
  return 1;
}

int32_t screen_flip(const uint32_t *pixels) {
  WindowedPresenter &p = presenter;
  if (!display_flip_starts(p.converter, p.window, pixels, true)) return 0;

  p.primary->Restore();
  p.offscreen->Restore();

  if (!display_convert(p.offscreen, p.converter, pixels, p.width, p.height)) return 0;

  screen_blit();
  Sleep(0);
  return 1;
}

int32_t screen_zoom(int32_t factor) {
  WindowedPresenter &p = presenter;
  if (p.converter == nullptr || factor < 1) return 0;
  const int32_t side = p.width > p.height ? p.width : p.height;
  if (factor > SCREEN_MAX_ZOOMED_SIDE / side) return 0;
  zoom(factor);
  return 1;
}

int32_t screen_set_fullscreen(int32_t fullscreen) {
  WindowedPresenter &p = presenter;
  if (p.converter == nullptr) return 0;
  const bool covering = fullscreen != 0;
  if (covering == p.fullscreen) return 1;
  if (covering) {
    const RECT outer = outer_rect();
    restyle(true);
    p.windowed_rect = outer;
    const int screen_width = GetSystemMetrics(SM_CXSCREEN);
    const int screen_height = GetSystemMetrics(SM_CYSCREEN);
    SetWindowPos(p.window, nullptr, 0, 0, screen_width, screen_height, SWP_FRAMECHANGED);
  } else {
    const RECT outer = p.windowed_rect;
    restyle(false);
    SetWindowPos(p.window, nullptr, outer.left, outer.top, outer.right - outer.left,
                 outer.bottom - outer.top, SWP_NOZORDER | SWP_FRAMECHANGED);
  }
  return 1;
}

void screen_close() {
  WindowedPresenter &p = presenter;
  if (p.black != nullptr) {
    p.black->Release();
    p.black = nullptr;
  }
  if (p.offscreen != nullptr) {
    p.offscreen->Release();
    p.offscreen = nullptr;
  }
  if (p.primary != nullptr) {
    p.primary->Release();
    p.primary = nullptr;
  }
  // The clipper goes with the object that made it.
  p.clipper = nullptr;
  display_close(p.library, p.ddraw, p.window, p.screensaver);
  p.converter = nullptr;
  p.fullscreen = false;
}
