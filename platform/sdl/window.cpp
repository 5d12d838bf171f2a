// USER32 on SDL2: window classes, windows, the system menu offered as a chooser, placement, and
// SDL's events turned into the messages a window procedure expects.

#include <cstdio>
#include <cstring>

#include "platform/sdl/backend.h"
#include "platform/sdl/sdl.h"

namespace sdl_backend {
namespace {

constexpr int kMaxWindows = 4, kMaxClasses = 4, kMaxQueued = 64;
constexpr DWORD kThickFrame = 0x00040000;  // the sizing border of an overlapped window
constexpr WPARAM kSysCommandMinimize = 0xF020, kSysCommandMaximize = 0xF030;
constexpr WPARAM kSysCommandClose = 0xF060, kSysCommandRestore = 0xF120;

struct WindowClass {
  char name[128];
  WNDPROC proc;
  HCURSOR cursor;
};

Window windows[kMaxWindows];
WindowClass classes[kMaxClasses];
int32_t class_count;
MSG queue[kMaxQueued];
int32_t queued;
char arrow_cursor;

struct KeyName {
  SDL_Keycode key;
  WPARAM virtual_key;
};

// The keys that have a virtual-key code of their own; letters and digits follow their ASCII.
constexpr KeyName kKeys[] = {
    {SDLK_ESCAPE, VK_ESCAPE}, {SDLK_RETURN, 0x0D}, {SDLK_SPACE, 0x20}, {SDLK_TAB, 0x09},
    {SDLK_BACKSPACE, 0x08},   {SDLK_LEFT, 0x25},   {SDLK_UP, 0x26},    {SDLK_RIGHT, 0x27},
    {SDLK_DOWN, 0x28},        {SDLK_F1, 0x70},     {SDLK_F2, 0x71},    {SDLK_F3, 0x72},
    {SDLK_F4, 0x73},          {SDLK_F5, 0x74},     {SDLK_F6, 0x75},    {SDLK_F7, 0x76},
    {SDLK_F8, 0x77},          {SDLK_F9, 0x78},     {SDLK_F10, 0x79},   {SDLK_F11, 0x7A},
    {SDLK_F12, 0x7B},
};

WPARAM virtual_key(SDL_Keycode key) {
  if (key >= SDLK_a && key <= SDLK_z) return static_cast<WPARAM>('A' + (key - SDLK_a));
  if (key >= SDLK_0 && key <= SDLK_9) return static_cast<WPARAM>('0' + (key - SDLK_0));
  for (const KeyName &name : kKeys) {
    if (name.key == key) return name.virtual_key;
  }
  return 0;
}

bool queued_for(const Window *window, UINT message) {
  for (int32_t i = 0; i < queued; ++i) {
    if (queue[i].hwnd == handle_of(const_cast<Window *>(window)) && queue[i].message == message) {
      return true;
    }
  }
  return false;
}

void post(Window *window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (window == nullptr || queued == kMaxQueued) return;  // a full queue drops, as input would
  queue[queued++] = MSG{handle_of(window), message, wparam, lparam, SDL_GetTicks(), {0, 0}};
}

Window *window_from_id(Uint32 id) {
  SDL_Window *sdl_window = SDL_GetWindowFromID(id);
  for (Window &window : windows) {
    if (window.exists && window.window == sdl_window) return &window;
  }
  return nullptr;
}

Window *first_window() {
  for (Window &window : windows) {
    if (window.exists) return &window;
  }
  return nullptr;
}

void translate(const SDL_Event &event);

// The window that a key or a click is for. Input that comes before SDL has given any of our
// windows the focus names none, yet it reached this process: it is for the program's window.
Window *input_window(Uint32 id) {
  Window *window = window_from_id(id);
  return window != nullptr ? window : first_window();
}

// The system menu as the desktop allows: a chooser listing the appended entries; a choice comes
// back as the system command of its id.
void offer_menu(Window *window) {
  if (window == nullptr) return;
  const UINT_PTR chosen = choose_menu_entry(window, translate);
  if (chosen != 0) post(window, WM_SYSCOMMAND, static_cast<WPARAM>(chosen), 0);
}

// The pointer over a window asks it for its cursor; one question waiting is enough.
void ask_cursor(Window *window) {
  constexpr LPARAM kClientArea = 1, kMouseMove = 0x0200;
  if (window != nullptr && !queued_for(window, WM_SETCURSOR)) {
    post(window, WM_SETCURSOR, reinterpret_cast<WPARAM>(handle_of(window)),
         kClientArea | (kMouseMove << 16));
  }
}

void translate(const SDL_Event &event) {
  switch (event.type) {
    case SDL_QUIT:
      post(first_window(), WM_CLOSE, 0, 0);
      break;
    case SDL_WINDOWEVENT: {
      Window *window = window_from_id(event.window.windowID);
      if (window == nullptr) break;
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          post(window, WM_CLOSE, 0, 0);
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          surfaces_lost(window->window);
          window->paint_pending = true;
          break;
        case SDL_WINDOWEVENT_EXPOSED:
          window->paint_pending = true;
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          post(window, WM_ACTIVATEAPP, TRUE, 0);
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          post(window, WM_ACTIVATEAPP, FALSE, 0);
          break;
        case SDL_WINDOWEVENT_ENTER:
          ask_cursor(window);
          break;
        default:
          break;
      }
      break;
    }
    case SDL_KEYDOWN: {
      Window *window = input_window(event.key.windowID);
      const SDL_Keycode key = event.key.keysym.sym;
      const bool alt = (event.key.keysym.mod & KMOD_ALT) != 0;
      if (alt && key == SDLK_F4) {
        post(window, WM_SYSCOMMAND, kSysCommandClose, 0);
      } else if (alt && key == SDLK_SPACE) {
        offer_menu(window);
      } else if (const WPARAM vk = virtual_key(key); vk != 0) {
        post(window, WM_KEYDOWN, vk, 1);
      }
      break;
    }
    case SDL_MOUSEMOTION:
      ask_cursor(window_from_id(event.motion.windowID));
      break;
    case SDL_MOUSEBUTTONDOWN:
      if (event.button.button == SDL_BUTTON_RIGHT) offer_menu(input_window(event.button.windowID));
      break;
    default:
      break;
  }
}

LRESULT send(HWND handle, UINT message, WPARAM wparam, LPARAM lparam) {
  Window *window = window_of(handle);
  return window != nullptr ? window->proc(handle, message, wparam, lparam) : 0;
}

}  // namespace

Window *window_of(HWND handle) {
  for (Window &window : windows) {
    if (handle_of(&window) == handle) return window.exists ? &window : nullptr;
  }
  return nullptr;
}

HWND handle_of(Window *window) {
  return reinterpret_cast<HWND>(window);
}

}  // namespace sdl_backend

using namespace sdl_backend;

HICON WINAPI LoadIconA(HINSTANCE, LPCSTR) {
  return nullptr;  // the program carries no resources: the desktop's own icon it is
}

HCURSOR WINAPI LoadCursorA(HINSTANCE module, LPCSTR name) {
  return module == nullptr && name == IDC_ARROW ? reinterpret_cast<HCURSOR>(&arrow_cursor)
                                                : nullptr;
}

HCURSOR WINAPI SetCursor(HCURSOR cursor) {
  const bool shown = SDL_ShowCursor(cursor != nullptr ? SDL_ENABLE : SDL_DISABLE) == SDL_ENABLE;
  return shown ? reinterpret_cast<HCURSOR>(&arrow_cursor) : nullptr;
}

ATOM WINAPI RegisterClassA(const WNDCLASSA *window_class) {
  if (class_count == kMaxClasses || window_class->lpfnWndProc == nullptr) return 0;
  WindowClass &stored = classes[class_count++];
  std::snprintf(stored.name, sizeof stored.name, "%s", window_class->lpszClassName);
  stored.proc = window_class->lpfnWndProc;
  stored.cursor = window_class->hCursor;
  return static_cast<ATOM>(class_count);
}

HWND WINAPI CreateWindowExA(DWORD, LPCSTR class_name, LPCSTR caption, DWORD style, int x, int y,
                            int width, int height, HWND, HMENU, HINSTANCE, void *) {
  if (!video_ready()) return nullptr;
  const WindowClass *window_class = nullptr;
  for (int32_t i = 0; i < class_count; ++i) {
    if (std::strcmp(classes[i].name, class_name) == 0) window_class = &classes[i];
  }
  WNDPROC proc = window_class != nullptr ? window_class->proc : nullptr;
  Window *slot = nullptr;
  for (Window &window : windows) {
    if (!window.exists && slot == nullptr) slot = &window;
  }
  if (proc == nullptr || slot == nullptr) return nullptr;
  Uint32 flags = SDL_WINDOW_HIDDEN;
  if ((style & kThickFrame) != 0) flags |= SDL_WINDOW_RESIZABLE;
  if ((style & kThickFrame) == 0) flags |= SDL_WINDOW_BORDERLESS;
  SDL_Window *sdl_window =
      SDL_CreateWindow(caption, x, y, width > 0 ? width : 1, height > 0 ? height : 1, flags);
  if (sdl_window == nullptr) return nullptr;
  *slot = Window{true, sdl_window, proc, window_class->cursor, style, false, 0, {}};
  return handle_of(slot);
}

BOOL WINAPI ShowWindow(HWND handle, int) {
  Window *window = window_of(handle);
  if (window == nullptr) return FALSE;
  SDL_ShowWindow(window->window);
  return TRUE;
}

BOOL WINAPI DestroyWindow(HWND handle) {
  Window *window = window_of(handle);
  if (window == nullptr) return FALSE;
  SDL_DestroyWindow(window->window);
  window->exists = false;
  return TRUE;
}

// The desktop draws its decorations outside the window it is given: the outer size is the
// client size.
BOOL WINAPI AdjustWindowRect(RECT *, DWORD, BOOL) {
  return TRUE;
}

int WINAPI GetSystemMetrics(int index) {
  SDL_DisplayMode mode{};
  if (!video_ready() || SDL_GetDesktopDisplayMode(0, &mode) != 0) return 0;
  if (index == SM_CXSCREEN) return mode.w;
  if (index == SM_CYSCREEN) return mode.h;
  return 0;
}

HMENU WINAPI GetSystemMenu(HWND handle, BOOL) {
  return reinterpret_cast<HMENU>(window_of(handle));
}

BOOL WINAPI AppendMenuA(HMENU menu, UINT, UINT_PTR id, LPCSTR text) {
  Window *window = window_of(reinterpret_cast<HWND>(menu));
  if (window == nullptr || window->menu_count == kMaxMenuEntries) return FALSE;
  MenuEntry &entry = window->menu[window->menu_count++];
  entry.id = id;
  std::snprintf(entry.text, sizeof entry.text, "%s", text != nullptr ? text : "");
  return TRUE;
}

BOOL WINAPI SetWindowPos(HWND handle, HWND, int x, int y, int width, int height, UINT) {
  Window *window = window_of(handle);
  if (window == nullptr) return FALSE;
  int old_width = 0, old_height = 0;
  SDL_GetWindowSize(window->window, &old_width, &old_height);
  SDL_SetWindowPosition(window->window, x, y);
  // SDL knows no empty window; the smallest it has stands in for it.
  const int new_width = width > 0 ? width : 1, new_height = height > 0 ? height : 1;
  SDL_SetWindowSize(window->window, new_width, new_height);
  if (new_width != old_width || new_height != old_height) {
    surfaces_lost(window->window);
    window->paint_pending = true;
  }
  return TRUE;
}

BOOL WINAPI GetClientRect(HWND handle, RECT *rect) {
  Window *window = window_of(handle);
  if (window == nullptr) return FALSE;
  int width = 0, height = 0;
  if ((SDL_GetWindowFlags(window->window) & SDL_WINDOW_MINIMIZED) == 0) {
    SDL_GetWindowSize(window->window, &width, &height);
  }
  *rect = {0, 0, width, height};
  return TRUE;
}

BOOL WINAPI ClientToScreen(HWND handle, POINT *point) {
  Window *window = window_of(handle);
  if (window == nullptr) return FALSE;
  int x = 0, y = 0;
  SDL_GetWindowPosition(window->window, &x, &y);
  point->x += x;
  point->y += y;
  return TRUE;
}

BOOL WINAPI PeekMessageA(MSG *message, HWND handle, UINT, UINT, UINT remove) {
  // A quit signal closes the window as its close button would; one that came before there was
  // a window waits for it.
  if (first_window() != nullptr && quit_requested()) post(first_window(), WM_CLOSE, 0, 0);
  if (SDL_WasInit(SDL_INIT_VIDEO) != 0) {
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0)
      translate(event);
  }
  for (int32_t i = 0; i < queued; ++i) {
    if (handle != nullptr && queue[i].hwnd != handle) continue;
    *message = queue[i];
    if ((remove & PM_REMOVE) != 0) {
      std::memmove(&queue[i], &queue[i + 1], sizeof(MSG) * static_cast<size_t>(queued - i - 1));
      --queued;
    }
    return TRUE;
  }
  // A paint comes when nothing else is waiting, as on Windows.
  for (Window &window : windows) {
    if (!window.exists || !window.paint_pending) continue;
    if (handle != nullptr && handle_of(&window) != handle) continue;
    if ((remove & PM_REMOVE) != 0) window.paint_pending = false;
    *message = MSG{handle_of(&window), WM_PAINT, 0, 0, SDL_GetTicks(), {0, 0}};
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
  Window *window = window_of(handle);
  if (window == nullptr) return 0;
  if (message == WM_PAINT) {
    window->paint_pending = false;
  } else if (message == WM_SETCURSOR) {
    if (window->cursor != nullptr) SDL_ShowCursor(SDL_ENABLE);
  } else if (message == WM_SYSCOMMAND) {
    switch (wparam & 0xFFF0) {
      case kSysCommandClose:
        return send(handle, WM_CLOSE, 0, 0);
      case kSysCommandMinimize:
        SDL_MinimizeWindow(window->window);
        break;
      case kSysCommandMaximize:
        SDL_MaximizeWindow(window->window);
        break;
      case kSysCommandRestore:
        SDL_RestoreWindow(window->window);
        break;
      default:
        break;
    }
  }
  return 0;
}

// The screensaver switch is SDL's inhibition, which belongs to this process only.
BOOL WINAPI SystemParametersInfoA(UINT action, UINT param, void *data, UINT) {
  if (!video_ready()) return FALSE;
  if (action == SPI_GETSCREENSAVEACTIVE && data != nullptr) {
    *static_cast<BOOL *>(data) = SDL_IsScreenSaverEnabled() ? TRUE : FALSE;
    return TRUE;
  }
  if (action == SPI_SETSCREENSAVEACTIVE) {
    if (param != 0) {
      SDL_EnableScreenSaver();
    } else {
      SDL_DisableScreenSaver();
    }
    return TRUE;
  }
  return FALSE;
}

void sdl_post(UINT message, WPARAM wparam, LPARAM lparam) {
  post(first_window(), message, wparam, lparam);
}
