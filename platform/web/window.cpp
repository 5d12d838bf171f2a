// USER32 in the page: the one canvas is the window, the page's visible area the screen, the
// canvas's context menu the system menu, and the page's input events the window's messages.

#include <cstdio>
#include <cstring>

#include "platform/web/backend.h"

namespace web_backend {
namespace {

constexpr int kMaxClasses = 4;
constexpr WPARAM kSysCommandClose = 0xF060;

struct WindowClass {
  char name[128];
  WNDPROC proc;
};

WindowClass classes[kMaxClasses];
int32_t class_count;
Window window;
char arrow_cursor;

HWND handle_of(Window *w) {
  return reinterpret_cast<HWND>(w);
}

LRESULT send(HWND handle, UINT message, WPARAM wparam, LPARAM lparam) {
  Window *w = window_of(handle);
  return w != nullptr ? w->proc(handle, message, wparam, lparam) : 0;
}

}  // namespace

Window *window_of(HWND handle) {
  return handle == handle_of(&window) && window.exists ? &window : nullptr;
}

}  // namespace web_backend

using namespace web_backend;

HICON WINAPI LoadIconA(HINSTANCE, LPCSTR) {
  return nullptr;  // the program carries no resources: the page's own icon it is
}

HCURSOR WINAPI LoadCursorA(HINSTANCE module, LPCSTR name) {
  return module == nullptr && name == IDC_ARROW ? reinterpret_cast<HCURSOR>(&arrow_cursor)
                                                : nullptr;
}

ATOM WINAPI RegisterClassA(const WNDCLASSA *window_class) {
  if (class_count == kMaxClasses || window_class->lpfnWndProc == nullptr) return 0;
  WindowClass &stored = classes[class_count++];
  std::snprintf(stored.name, sizeof stored.name, "%s", window_class->lpszClassName);
  stored.proc = window_class->lpfnWndProc;
  return static_cast<ATOM>(class_count);
}

HWND WINAPI CreateWindowExA(DWORD, LPCSTR class_name, LPCSTR caption, DWORD, int x, int y,
                            int width, int height, HWND, HMENU, HINSTANCE, void *) {
  WNDPROC proc = nullptr;
  for (int32_t i = 0; i < class_count; ++i) {
    if (std::strcmp(classes[i].name, class_name) == 0) proc = classes[i].proc;
  }
  // The page has one canvas, so one window at a time.
  if (proc == nullptr || window.exists) return nullptr;
  if (web_window_create(caption, x, y, width, height) == 0) return nullptr;
  window = Window{true, proc, x, y, width, height, false};
  return reinterpret_cast<HWND>(&window);
}

BOOL WINAPI ShowWindow(HWND handle, int) {
  if (window_of(handle) == nullptr) return FALSE;
  web_window_show(1);
  window_of(handle)->paint_pending = true;
  return TRUE;
}

BOOL WINAPI DestroyWindow(HWND handle) {
  Window *w = window_of(handle);
  if (w == nullptr) return FALSE;
  web_window_destroy();
  w->exists = false;
  return TRUE;
}

// The canvas has no frame or caption of its own: the outer size is the client size.
BOOL WINAPI AdjustWindowRect(RECT *, DWORD, BOOL) {
  return TRUE;
}

int WINAPI GetSystemMetrics(int index) {
  if (index == SM_CXSCREEN) return web_screen_width();
  if (index == SM_CYSCREEN) return web_screen_height();
  return 0;
}

HMENU WINAPI GetSystemMenu(HWND handle, BOOL) {
  return reinterpret_cast<HMENU>(window_of(handle));
}

BOOL WINAPI AppendMenuA(HMENU menu, UINT, UINT_PTR id, LPCSTR text) {
  if (window_of(reinterpret_cast<HWND>(menu)) == nullptr) return FALSE;
  web_menu_append(static_cast<unsigned>(id), text != nullptr ? text : "");
  return TRUE;
}

BOOL WINAPI SetWindowPos(HWND handle, HWND, int x, int y, int width, int height, UINT) {
  Window *w = window_of(handle);
  if (w == nullptr) return FALSE;
  // A canvas cannot be smaller than empty.
  width = width > 0 ? width : 0;
  height = height > 0 ? height : 0;
  if (width != w->width || height != w->height) w->paint_pending = true;
  w->x = x;
  w->y = y;
  w->width = width;
  w->height = height;
  web_window_place(x, y, width, height);
  return TRUE;
}

BOOL WINAPI GetClientRect(HWND handle, RECT *rect) {
  Window *w = window_of(handle);
  if (w == nullptr) return FALSE;
  *rect = {0, 0, w->width, w->height};
  return TRUE;
}

BOOL WINAPI ClientToScreen(HWND handle, POINT *point) {
  Window *w = window_of(handle);
  if (w == nullptr) return FALSE;
  point->x += w->x;
  point->y += w->y;
  return TRUE;
}

BOOL WINAPI PeekMessageA(MSG *message, HWND handle, UINT, UINT, UINT remove) {
  if (!window.exists || (handle != nullptr && handle != reinterpret_cast<HWND>(&window))) {
    return FALSE;
  }
  const bool take = (remove & PM_REMOVE) != 0;
  unsigned kind = 0, wparam = 0;
  if (web_next_event(&kind, &wparam, take ? 1 : 0) != 0) {
    *message = MSG{reinterpret_cast<HWND>(&window), kind, wparam, 0, GetTickCount(), {0, 0}};
    return TRUE;
  }
  // A paint comes when nothing else is waiting, as on Windows.
  if (window.paint_pending) {
    if (take) window.paint_pending = false;
    *message = MSG{reinterpret_cast<HWND>(&window), WM_PAINT, 0, 0, GetTickCount(), {0, 0}};
    return TRUE;
  }
  return FALSE;
}

BOOL WINAPI TranslateMessage(const MSG *) {
  return FALSE;
}

LRESULT WINAPI DispatchMessageA(const MSG *message) {
  return send(message->hwnd, message->message, message->wParam, message->lParam);
}

LRESULT WINAPI DefWindowProcA(HWND handle, UINT message, WPARAM wparam, LPARAM) {
  Window *w = window_of(handle);
  if (w == nullptr) return 0;
  if (message == WM_PAINT) {
    w->paint_pending = false;
  } else if (message == WM_SYSCOMMAND && (wparam & 0xFFF0) == kSysCommandClose) {
    return send(handle, WM_CLOSE, 0, 0);
  }
  return 0;
}
