// The fullscreen presenter: exclusive DirectDraw at the frame's own display mode, each frame
// converted straight into the back buffer of a flipping chain and flipped without waiting.
// Nothing is drawn while another program is active.

#include <cstdint>
#include <cstdio>

#include "platform/win32.h"
#include "present/convert.h"
#include "present/display.h"
#include "present/display_window.h"
#include "present/input_state.h"
#include "present/pacing_state.h"
#include "present/presenter.h"
#include "present/window.h"

namespace {

struct FullscreenPresenter {
  HMODULE library;
  IDirectDraw *ddraw;
  IDirectDrawSurface *primary;
  IDirectDrawSurface *back_buffer;  // part of the chain: goes with the primary surface
  HWND window;
  int32_t width, height;
  int32_t active;  // the last WM_ACTIVATEAPP's wParam
  WNDCLASSA window_class;
  RowConverter converter;
  ScreensaverSetting screensaver;
};

FullscreenPresenter presenter;

// Depths asked for, best first; no other is tried.
constexpr DWORD kDepths[] = {32, 24, 16};
// Chains asked for: two back buffers, else one.
constexpr DWORD kBackBufferCounts[] = {2, 1};

LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  // The mode is the frame's size: the pointer's position is the frame's.
  input_observe(window, message, wparam, lparam, false);
  switch (message) {
    case WM_ACTIVATEAPP:
      presenter.active = static_cast<int32_t>(wparam);
      // Switched back to, the window comes back from the minimised state that losing the
      // display left it in (Wine does not bring it back by itself).
      if (wparam != 0) ShowWindow(window, SW_RESTORE);
      return 0;
    case WM_SETCURSOR:
      SetCursor(display_cursor());
      return 0;
    default:
      return display_window_message(window, message, wparam, lparam);
  }
}

// The steps of an exclusive start that can fail once DirectDraw is there.
enum FailedStep { kWindowStep, kLevelStep, kModeStep, kChainStep, kFormatStep };

#if defined(_WIN32)
// Why, by the step that failed.
constexpr const char *kWhy[] = {
    "its window could not be made.",
    "DirectDraw refused the exclusive fullscreen level.",
    "the display has no %d x %d mode at 32, 24 or 16 bits per pixel, or DirectDraw could not "
    "switch to one.",
    "DirectDraw could not make a flipping chain in that mode.",
    "the display's pixel format is not one the demo can draw.",
};

char failure_message[512];
#endif

// On Windows nobody else tells the user why the program ends at once, and Wine's exclusive level
// has switched the X screensaver off: it is given back as found, and a message box says why
// (the stand-in's drivers say it in a line of their own). Nothing is released, as after any
// failed open. Always 0, the open's result.
int32_t failed_start([[maybe_unused]] FailedStep step, [[maybe_unused]] HRESULT result) {
#if defined(_WIN32)
  FullscreenPresenter &p = presenter;
  BOOL active = FALSE;
  if (p.screensaver.recorded && SystemParametersInfoA(SPI_GETSCREENSAVEACTIVE, 0, &active, 0) &&
      active != p.screensaver.was_active) {
    screensaver_give_back(p.screensaver);
  }
  char why[160];
  std::snprintf(why, sizeof why, kWhy[step], p.width, p.height);
  std::snprintf(failure_message, sizeof failure_message,
                "Cannot start in fullscreen: %s (DirectDraw's status: 0x%08lX)\n\nUnder Wine "
                "without a display mode of that size, start the program in a virtual "
                "desktop:\nwine explorer /desktop=demo,1024x768 PROGRAM.exe",
                why, static_cast<unsigned long>(result));
  MessageBoxA(nullptr, failure_message, p.window_class.lpszClassName, MB_OK | MB_ICONERROR);
#endif
  return 0;
}

}  // namespace

int32_t screen_open(const char *title, int32_t width, int32_t height) {
  FullscreenPresenter &p = presenter;
  p.width = width;
  p.height = height;

  if (!display_open_fits(title, width, height)) return 0;
  // Found before the exclusive level, with which Wine switches the X screensaver off itself.
  screensaver_record(p.screensaver);
  if (!display_create(p.library, p.ddraw)) return 0;

  p.window_class = WNDCLASSA{};
  p.window_class.lpfnWndProc = window_procedure;
  p.window_class.lpszClassName = title;
  RegisterClassA(&p.window_class);

  // Never sized or placed here: the exclusive level and the mode cover the screen with it.
  p.window =
      CreateWindowExA(0, title, title, WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  if (p.window == nullptr) return failed_start(kWindowStep, DD_OK);

  HRESULT result = p.ddraw->SetCooperativeLevel(p.window, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN);
  if (failed(result)) return failed_start(kLevelStep, result);

  bool mode_set = false;
  for (const DWORD depth : kDepths) {
    result = p.ddraw->SetDisplayMode(static_cast<DWORD>(width), static_cast<DWORD>(height), depth);
    if (!failed(result)) {
      mode_set = true;
      break;
    }
  }
  if (!mode_set) return failed_start(kModeStep, result);

  // No lone primary surface is tried after both chains: it has no back buffer to draw into, so
  // the open would fail all the same.
  bool chain_made = false;
  for (const DWORD count : kBackBufferCounts) {
    DDSURFACEDESC desc{};
    desc.dwSize = sizeof desc;
    desc.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
    desc.dwBackBufferCount = count;
    desc.ddsCaps.dwCaps =
        DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX | DDSCAPS_VIDEOMEMORY;
    result = p.ddraw->CreateSurface(&desc, &p.primary, nullptr);
    if (!failed(result)) {
      chain_made = true;
      break;
    }
  }
  if (!chain_made) return failed_start(kChainStep, result);

  DDSCAPS caps{};
  caps.dwCaps = DDSCAPS_BACKBUFFER;
  result = p.primary->GetAttachedSurface(&caps, &p.back_buffer);
  if (failed(result)) return failed_start(kChainStep, result);

  p.converter = display_converter(p.primary);
  if (p.converter == nullptr) return failed_start(kFormatStep, DD_OK);

  // Shown, and so activated, even where the display was already in the mode asked for: only a
  // change of mode brings the window to the front by itself (under Wine), and without it the
  // window would wait unseen, deaf to Escape, for an activation that never comes.
  ShowWindow(p.window, SW_SHOWNORMAL);
  screensaver_switch_off(p.screensaver);
  display_window_opened(p.window);
  // The client area is the display mode's, the screen's as the system now reports it; the
  // pointer comes in that mode's pixels, which are the frame's.
  const int screen_width = GetSystemMetrics(SM_CXSCREEN);
  const int screen_height = GetSystemMetrics(SM_CYSCREEN);
  input_open(width, height, screen_width, screen_height, p.active != 0);
  input_map_frame();
  pacing_open(p.window);
  return 1;
}

int32_t screen_flip(const uint32_t *pixels) {
  FullscreenPresenter &p = presenter;
  if (!display_flip_starts(p.converter, p.window, pixels, false)) return 0;

  // Nothing is shown while another program is active: the next message (the activation among
  // them) is waited for, so that an idle program takes no processor time.
  if (p.active == 0) {
    WaitMessage();
    return 1;
  }

  // Restoring the front surface brings back the whole chain.
  p.primary->Restore();

  if (!display_convert(p.back_buffer, p.converter, pixels, p.width, p.height)) return 0;

  // A busy display drops this frame; the next one is drawn over the same back buffer.
  p.primary->Flip(nullptr, DDFLIP_NOVSYNC | DDFLIP_DONOTWAIT);
  Sleep(0);
  return 1;
}

// The display mode is the frame's own: there is nothing to zoom.
int32_t screen_zoom(int32_t) {
  return 0;
}

// The screen is always covered here.
int32_t screen_set_fullscreen(int32_t fullscreen) {
  return presenter.converter != nullptr && fullscreen != 0 ? 1 : 0;
}

void screen_close() {
  FullscreenPresenter &p = presenter;
  if (p.primary != nullptr) {
    p.primary->Release();
    p.primary = nullptr;
    p.back_buffer = nullptr;
  }
  display_close(p.library, p.ddraw, p.window, p.screensaver);
  p.active = 0;  // closed again, as before the open
  p.converter = nullptr;
}
