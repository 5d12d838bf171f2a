// The fullscreen presenter: exclusive DirectDraw at the frame's own display mode, each frame
// converted straight into the back buffer of a flipping chain and flipped without waiting.
// Nothing is drawn while another program is active.

#include <cstdint>

#include "platform/win32.h"
#include "present/convert.h"
#include "present/presenter.h"

namespace {

using DirectDrawCreateProc = HRESULT(WINAPI *)(GUID *, IDirectDraw **, IUnknown *);

#if defined(_WIN32) && !defined(_WIN64)
static_assert(sizeof(DDSURFACEDESC) == 108 && sizeof(DDPIXELFORMAT) == 32);
#endif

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
  // The screensaver setting found at open, given back at close; only a successful open records
  // one, so a close after a failed open (or a second close) leaves the setting alone.
  bool screensaver_recorded;
  BOOL screensaver_was_active;
};

FullscreenPresenter presenter;

// Depths asked for, best first; no other is tried.
constexpr DWORD kDepths[] = {32, 24, 16};
// Chains asked for: two back buffers, else one.
constexpr DWORD kBackBufferCounts[] = {2, 1};

constexpr DWORD kLoadFlags = LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32;

bool failed(HRESULT result) {
  return result < 0;
}

LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_CLOSE:
      screen_close();
      ExitProcess(0);
      return 0;
    case WM_ACTIVATEAPP:
      presenter.active = static_cast<int32_t>(wparam);
      return 0;
    case WM_SETCURSOR:
      SetCursor(nullptr);
      return 0;
    case WM_KEYDOWN:
      if ((wparam & 0xFF) == VK_ESCAPE) {
        screen_close();
        ExitProcess(0);
      }
      return 0;
    default:
      return DefWindowProcA(window, message, wparam, lparam);
  }
}

}  // namespace

int32_t screen_open(const char *title, int32_t width, int32_t height) {
  FullscreenPresenter &p = presenter;
  p.width = width;
  p.height = height;

  p.library = LoadLibraryExA("ddraw.dll", nullptr, kLoadFlags);
  if (p.library == nullptr) return 0;
  const FARPROC export_address = GetProcAddress(p.library, "DirectDrawCreate");
  if (export_address == nullptr) return 0;
  const auto direct_draw_create =
      reinterpret_cast<DirectDrawCreateProc>(reinterpret_cast<void (*)()>(export_address));
  if (failed(direct_draw_create(nullptr, &p.ddraw, nullptr))) return 0;

  p.window_class = WNDCLASSA{};
  p.window_class.lpfnWndProc = window_procedure;
  p.window_class.lpszClassName = title;
  RegisterClassA(&p.window_class);

  // Never shown, sized or placed here: the exclusive level and the mode bring it to the front.
  p.window =
      CreateWindowExA(0, title, title, WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);

  if (failed(p.ddraw->SetCooperativeLevel(p.window, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN))) {
    return 0;
  }

  bool mode_set = false;
  for (const DWORD depth : kDepths) {
    if (!failed(p.ddraw->SetDisplayMode(static_cast<DWORD>(width), static_cast<DWORD>(height),
                                        depth))) {
      mode_set = true;
      break;
    }
  }
  if (!mode_set) return 0;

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
    if (!failed(p.ddraw->CreateSurface(&desc, &p.primary, nullptr))) {
      chain_made = true;
      break;
    }
  }
  if (!chain_made) return 0;

  DDSCAPS caps{};
  caps.dwCaps = DDSCAPS_BACKBUFFER;
  if (failed(p.primary->GetAttachedSurface(&caps, &p.back_buffer))) return 0;

  DDPIXELFORMAT format{};
  format.dwSize = sizeof format;
  if (failed(p.primary->GetPixelFormat(&format))) return 0;
  if ((format.dwFlags & DDPF_RGB) == 0) return 0;
  p.converter = converter_select(
      PixelFormat{format.dwRGBBitCount, format.dwRBitMask, format.dwGBitMask, format.dwBBitMask});
  if (p.converter == nullptr) return 0;

  // A setting that cannot be read could not be given back, so it is left as it is.
  BOOL active = FALSE;
  if (SystemParametersInfoA(SPI_GETSCREENSAVEACTIVE, 0, &active, 0)) {
    p.screensaver_was_active = active;
    p.screensaver_recorded = true;
    SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, FALSE, nullptr, 0);
  }
  return 1;
}

int32_t screen_flip(const uint32_t *pixels) {
  FullscreenPresenter &p = presenter;
  MSG message;
  while (PeekMessageA(&message, p.window, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }

  if (p.active == 0) {
    Sleep(1);
    return 1;
  }

  // Restoring the front surface brings back the whole chain.
  p.primary->Restore();

  DDSURFACEDESC desc{};
  desc.dwSize = sizeof desc;
  if (failed(p.back_buffer->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr))) return 0;
  uint8_t *const surface = static_cast<uint8_t *>(desc.lpSurface);
  const uint32_t count = p.width > 0 ? static_cast<uint32_t>(p.width) : 0;
  for (int32_t row = 0; row < p.height; ++row) {
    p.converter(pixels + static_cast<intptr_t>(row) * p.width,
                surface + static_cast<intptr_t>(row) * desc.lPitch, count);
  }
  p.back_buffer->Unlock(desc.lpSurface);

  // A busy display drops this frame; the next one is drawn over the same back buffer.
  p.primary->Flip(nullptr, DDFLIP_NOVSYNC | DDFLIP_DONOTWAIT);
  Sleep(0);
  return 1;
}

void screen_close() {
  FullscreenPresenter &p = presenter;
  if (p.primary != nullptr) {
    p.primary->Release();
    p.primary = nullptr;
    p.back_buffer = nullptr;
  }
  if (p.ddraw != nullptr) {
    p.ddraw->RestoreDisplayMode();
    p.ddraw->SetCooperativeLevel(p.window, DDSCL_NORMAL);
    p.ddraw->Release();
    p.ddraw = nullptr;
  }
  DestroyWindow(p.window);
  if (p.library != nullptr) {
    FreeLibrary(p.library);
    p.library = nullptr;
  }
  if (p.screensaver_recorded) {
    SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, static_cast<UINT>(p.screensaver_was_active),
                          nullptr, 0);
    p.screensaver_recorded = false;
  }
  p.active = 0;  // closed again, as before the open
}
