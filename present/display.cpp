#include "present/display.h"

#include <cstring>

#include "present/input_state.h"
#include "present/presenter.h"

namespace {

using DirectDrawCreateProc = HRESULT(WINAPI *)(GUID *, IDirectDraw **, IUnknown *);

constexpr DWORD kSearchFlags = LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32;
constexpr char kSystemName[] = "\\ddraw.dll";

#if defined(_WIN32) && !defined(_WIN64)
static_assert(sizeof(DDSURFACEDESC) == 108 && sizeof(DDPIXELFORMAT) == 32);
#endif

HMODULE load_ddraw() {
  const HMODULE library = LoadLibraryExA("ddraw.dll", nullptr, kSearchFlags);
  if (library != nullptr || GetLastError() != ERROR_INVALID_PARAMETER) return library;
  // A system from before the search flags (XP; Vista and 7 without their update) refuses them.
  // There the system folder's copy is named in full, so that no other folder is ever searched.
  char path[MAX_PATH];
  const UINT length = GetSystemDirectoryA(path, sizeof path);
  if (length == 0 || length > sizeof path - sizeof kSystemName) return nullptr;
  std::memcpy(path + length, kSystemName, sizeof kSystemName);
  return LoadLibraryExA(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

}  // namespace

bool display_open_fits(const char *title, int32_t width, int32_t height) {
  return title != nullptr && std::strlen(title) <= kMaxTitleBytes && width >= 1 && height >= 1 &&
         width <= SCREEN_MAX_FRAME_SIDE && height <= SCREEN_MAX_FRAME_SIDE;
}

namespace {

// Whether the bytes are UTF-8: no stray or missing continuation, no longer form than needed, no
// surrogate and nothing beyond U+10FFFF.
bool utf8_valid(const unsigned char *text, size_t length) {
  for (size_t i = 0; i < length;) {
    const unsigned lead = text[i];
    size_t count = 0;
    uint32_t code = 0, least = 0;
    if (lead < 0x80) {
      ++i;
      continue;
    } else if ((lead & 0xE0) == 0xC0) {
      count = 1, code = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
      count = 2, code = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
      count = 3, code = lead & 0x07, least = 0x10000;
    } else {
      return false;
    }
    if (length - i <= count) return false;
    for (size_t k = 1; k <= count; ++k) {
      if ((text[i + k] & 0xC0) != 0x80) return false;
      code = (code << 6) | (text[i + k] & 0x3F);
    }
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code < 0xE000)) return false;
    i += count + 1;
  }
  return true;
}

}  // namespace

bool display_set_caption(HWND window, const char *utf8) {
  if (utf8 == nullptr) return false;
  const size_t length = std::strlen(utf8);
  if (length > kMaxCaptionBytes ||
      !utf8_valid(reinterpret_cast<const unsigned char *>(utf8), length)) {
    return false;
  }
#if defined(_WIN32)
  // Windows' narrow caption is the code page's, and so is a wide one sent to a narrow window's
  // procedure: the wide default procedure stores every character. A UTF-8 byte count bounds the
  // UTF-16 units.
  wchar_t wide[kMaxCaptionBytes + 1];
  if (MultiByteToWideChar(CP_UTF8, 0, utf8, -1, wide, kMaxCaptionBytes + 1) == 0) return false;
  return DefWindowProcW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(wide)) != FALSE;
#else
  return SetWindowTextA(window, utf8) != FALSE;
#endif
}

bool display_create(HMODULE &library, IDirectDraw *&ddraw) {
  library = load_ddraw();
  if (library == nullptr) return false;
  const FARPROC export_address = GetProcAddress(library, "DirectDrawCreate");
  if (export_address == nullptr) return false;
  const auto direct_draw_create =
      reinterpret_cast<DirectDrawCreateProc>(reinterpret_cast<void (*)()>(export_address));
  return !failed(direct_draw_create(nullptr, &ddraw, nullptr));
}

RowConverter display_converter(IDirectDrawSurface *surface) {
  DDPIXELFORMAT format{};
  format.dwSize = sizeof format;
  if (failed(surface->GetPixelFormat(&format))) return nullptr;
  if ((format.dwFlags & DDPF_RGB) == 0) return nullptr;
  return converter_select(
      PixelFormat{format.dwRGBBitCount, format.dwRBitMask, format.dwGBitMask, format.dwBBitMask});
}

void display_pump(HWND window, bool stretched) {
  MSG message;
  while (PeekMessageA(&message, window, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  // The size the frame is about to be shown at, whatever changed it (a resize, a zoom, a
  // stretch) and whether or not a paint or a move has asked since.
  RECT client{0, 0, 0, 0};
  if (stretched && GetClientRect(window, &client)) input_set_client(client.right, client.bottom);
  input_publish();
}

bool display_close_answered() {
  if (!input_close_reported()) return false;
  input_request_close();
  return true;
}

bool display_menu_key_kept(WPARAM wparam, LPARAM lparam) {
  return (wparam & 0xFFF0) == SC_KEYMENU && lparam != ' ' && !input_menu_button();
}

bool display_escape_ends(WPARAM wparam) {
  return (wparam & 0xFF) == VK_ESCAPE && !input_close_reported();
}

bool display_convert(IDirectDrawSurface *surface, RowConverter converter, const uint32_t *pixels,
                     int32_t width, int32_t height) {
  DDSURFACEDESC desc{};
  desc.dwSize = sizeof desc;
  if (failed(surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr))) return false;
  uint8_t *const memory = static_cast<uint8_t *>(desc.lpSurface);
  // A width of 0 or less converts nothing rather than a count that wraps to a huge one.
  const uint32_t count = width > 0 ? static_cast<uint32_t>(width) : 0;
  for (int32_t row = 0; row < height; ++row) {
    converter(pixels + static_cast<intptr_t>(row) * width,
              memory + static_cast<intptr_t>(row) * desc.lPitch, count);
  }
  surface->Unlock(desc.lpSurface);
  return true;
}

void screensaver_record(ScreensaverSetting &setting) {
  BOOL active = FALSE;
  if (!SystemParametersInfoA(SPI_GETSCREENSAVEACTIVE, 0, &active, 0)) return;
  setting.was_active = active;
  setting.recorded = true;
}

void screensaver_switch_off(ScreensaverSetting &setting) {
  if (!setting.recorded) screensaver_record(setting);
  if (!setting.recorded) return;
  SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, FALSE, nullptr, 0);
}

void screensaver_give_back(ScreensaverSetting &setting) {
  if (!setting.recorded) return;
  SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, static_cast<UINT>(setting.was_active), nullptr, 0);
  // Wine hands the new setting to the X display only when it is next read: read once, or the
  // screensaver would stay off after the program has ended.
  BOOL active = FALSE;
  SystemParametersInfoA(SPI_GETSCREENSAVEACTIVE, 0, &active, 0);
  setting.recorded = false;
}
