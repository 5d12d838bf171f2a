// The SDL2 driver's windows: native windows for the stand-in's, the system menu offered as a
// chooser, and SDL's events turned into the messages a window procedure expects.

#include "platform/sdl/backend.h"
#include "platform/sdl/sdl.h"

namespace sdl_backend {
namespace {

constexpr DWORD kThickFrame = 0x00040000;  // the sizing border of an overlapped window
constexpr WPARAM kSysCommandMinimize = 0xF020, kSysCommandMaximize = 0xF030;
constexpr WPARAM kSysCommandClose = 0xF060, kSysCommandRestore = 0xF120;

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

void post(Window *window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (window != nullptr) stand_in::post(stand_in::handle_of(window), message, wparam, lparam);
}

Window *window_from_id(Uint32 id) {
  SDL_Window *sdl_window = SDL_GetWindowFromID(id);
  return sdl_window != nullptr ? stand_in::window_with_native(sdl_window) : nullptr;
}

void translate(const SDL_Event &event);

// The window that a key or a click is for. Input that comes before SDL has given any of our
// windows the focus names none, yet it reached this process: it is for the program's window.
Window *input_window(Uint32 id) {
  Window *window = window_from_id(id);
  return window != nullptr ? window : stand_in::program_window();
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
  if (window != nullptr && !stand_in::is_queued(stand_in::handle_of(window), WM_SETCURSOR)) {
    post(window, WM_SETCURSOR, reinterpret_cast<WPARAM>(stand_in::handle_of(window)),
         kClientArea | (kMouseMove << 16));
  }
}

void translate(const SDL_Event &event) {
  switch (event.type) {
    case SDL_QUIT:
      post(stand_in::program_window(), WM_CLOSE, 0, 0);
      break;
    case SDL_WINDOWEVENT: {
      Window *window = window_from_id(event.window.windowID);
      if (window == nullptr) break;
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          post(window, WM_CLOSE, 0, 0);
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          surfaces_lost(native_window(*window));
          stand_in::invalidate(*window);
          break;
        case SDL_WINDOWEVENT_EXPOSED:
          stand_in::invalidate(*window);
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

}  // namespace

bool window_create(Window &window, const char *caption) {
  if (!video_ready()) return false;
  Uint32 flags = SDL_WINDOW_HIDDEN;
  flags |= (window.style & kThickFrame) != 0 ? SDL_WINDOW_RESIZABLE : SDL_WINDOW_BORDERLESS;
  // SDL knows no empty window; the smallest it has stands in for it.
  window.native = SDL_CreateWindow(caption, window.x, window.y, window.width > 0 ? window.width : 1,
                                   window.height > 0 ? window.height : 1, flags);
  return window.native != nullptr;
}

void window_show(Window &window) {
  SDL_ShowWindow(native_window(window));
}

void window_destroy(Window &window) {
  SDL_DestroyWindow(native_window(window));
  window.native = nullptr;
}

void window_place(Window &window) {
  SDL_Window *sdl_window = native_window(window);
  int old_width = 0, old_height = 0;
  SDL_GetWindowSize(sdl_window, &old_width, &old_height);
  SDL_SetWindowPosition(sdl_window, window.x, window.y);
  const int width = window.width > 0 ? window.width : 1;
  const int height = window.height > 0 ? window.height : 1;
  SDL_SetWindowSize(sdl_window, width, height);
  if (width != old_width || height != old_height) {
    surfaces_lost(sdl_window);
    stand_in::invalidate(window);
  }
}

// The desktop draws its decorations outside the window it is given: the client area is the
// window, and a minimised one has none.
RECT client_area(const Window &window) {
  SDL_Window *sdl_window = native_window(window);
  int x = 0, y = 0, width = 0, height = 0;
  SDL_GetWindowPosition(sdl_window, &x, &y);
  if ((SDL_GetWindowFlags(sdl_window) & SDL_WINDOW_MINIMIZED) == 0) {
    SDL_GetWindowSize(sdl_window, &width, &height);
  }
  return {x, y, x + width, y + height};
}

void window_command(Window &window, WPARAM command) {
  if (command == kSysCommandMinimize) SDL_MinimizeWindow(native_window(window));
  if (command == kSysCommandMaximize) SDL_MaximizeWindow(native_window(window));
  if (command == kSysCommandRestore) SDL_RestoreWindow(native_window(window));
}

void cursor_show(bool shown) {
  SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE);
}

void pump() {
  // A quit signal closes the window as its close button would; one that came before there was
  // a window waits for it.
  if (stand_in::program_window() != nullptr && quit_requested()) {
    post(stand_in::program_window(), WM_CLOSE, 0, 0);
  }
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0)
    translate(event);
}

void screen_size(int32_t *width, int32_t *height) {
  SDL_DisplayMode mode{};
  if (!video_ready() || SDL_GetDesktopDisplayMode(0, &mode) != 0) return;
  *width = mode.w;
  *height = mode.h;
}

// The screensaver switch is SDL's inhibition, which belongs to this process only.
bool screensaver_get(BOOL *active) {
  if (!video_ready()) return false;
  *active = SDL_IsScreenSaverEnabled() ? TRUE : FALSE;
  return true;
}

bool screensaver_set(bool active) {
  if (!video_ready()) return false;
  if (active) {
    SDL_EnableScreenSaver();
  } else {
    SDL_DisableScreenSaver();
  }
  return true;
}

}  // namespace sdl_backend

void sdl_post(UINT message, WPARAM wparam, LPARAM lparam) {
  sdl_backend::post(stand_in::program_window(), message, wparam, lparam);
}
