/*
 * Routes window messages, flips and shutdown through one path for both presenters. Those that end
 * the process call the presenter's screen_close, which releases its surfaces and then comes to
 * display_close. The caption and pointer calls work on one static record, filled on opening and
 * cleared last on closing.
 */
#include "present/display_window.h"

#include "present/input_state.h"
#include "present/pacing_state.h"
#include "present/presenter.h"
#include "present/window.h"

namespace {

// The open presenter's window, as the functions that every presenter has reach it.
struct ShownWindow {
  bool open;
  HWND window;
  HCURSOR cursor;
};

ShownWindow shown;

}  // namespace

LRESULT display_window_message(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_CLOSE:
      if (display_close_answered()) return 0;
      // ExitProcess does not return, so the display mode and screensaver must be given back first.
      screen_close();
      ExitProcess(0);
      return 0;
    case WM_KEYDOWN:
      if (display_escape_ends(wparam)) {
        screen_close();
        ExitProcess(0);
      }
      return 0;
    case WM_RBUTTONUP:
    case WM_CONTEXTMENU:
      // DefWindowProcA turns a right-button release into WM_CONTEXTMENU, so both are held back
      // together.
      return input_menu_button() ? DefWindowProcA(window, message, wparam, lparam) : 0;
    case WM_SYSCOMMAND:
      if (display_menu_key_kept(wparam, lparam)) return 0;
      return DefWindowProcA(window, message, wparam, lparam);
    default:
      return DefWindowProcA(window, message, wparam, lparam);
  }
}

bool display_flip_starts(RowConverter converter, HWND window, const uint32_t *pixels,
                         bool stretched) {
  // Leaves before pacing or messages are touched; null pixels still get both.
  if (converter == nullptr) return false;
  pacing_flip(pixels);
  display_pump(window, stretched);
  return pixels != nullptr;
}

void display_window_opening(HCURSOR cursor) {
  shown.cursor = cursor;
}

void display_window_opened(HWND window) {
  shown.window = window;
  shown.open = true;
}

HCURSOR display_cursor() {
  return shown.cursor;
}

int32_t screen_set_title(const char *utf8) {
  return shown.open && display_set_caption(shown.window, utf8) ? 1 : 0;
}

int32_t screen_show_cursor(int32_t cursor_shown) {
  if (!shown.open) return 0;
  // At once, not only with the pointer's next move.
  shown.cursor = cursor_shown != 0 ? LoadCursorA(nullptr, IDC_ARROW) : nullptr;
  // A null cursor hides the pointer.
  SetCursor(shown.cursor);
  return 1;
}

void display_close(HMODULE &library, IDirectDraw *&ddraw, HWND window,
                   ScreensaverSetting &screensaver) {
  if (ddraw != nullptr) {
    ddraw->RestoreDisplayMode();
    // Needs the window still alive, so DestroyWindow comes later.
    ddraw->SetCooperativeLevel(window, DDSCL_NORMAL);
    ddraw->Release();
    ddraw = nullptr;
  }
  DestroyWindow(window);
  if (library != nullptr) {
    // The object's code lives in this library, so Release has to come first.
    FreeLibrary(library);
    library = nullptr;
  }
  screensaver_give_back(screensaver);
  // DestroyWindow sends messages into the window procedure, so input is reset only after it.
  input_closed();
  pacing_closed();
  shown = ShownWindow{};
}
