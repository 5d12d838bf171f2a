// The SDL2 driver's windows: native windows for the stand-in's, the system menu offered as a
// chooser, and SDL's events turned into the messages a window procedure expects.

#include "platform/sdl/backend.h"
#include "platform/sdl/sdl.h"
#include "platform/sdl/units.h"

namespace sdl_backend {
namespace {

constexpr DWORD kThickFrame = 0x00040000;  // the sizing border of an overlapped window
constexpr WPARAM kSysCommandMinimize = 0xF020, kSysCommandMaximize = 0xF030;
constexpr WPARAM kSysCommandRestore = 0xF120;
// The most messages one event posts: a text event's 31 bytes as 31 UTF-16 units.
constexpr int32_t kMostPostsPerEvent = 32;

struct KeyName {
  SDL_Keycode key;
  WPARAM virtual_key;
};

// The keys that have a virtual-key code of their own; letters and digits follow their ASCII.
constexpr KeyName kKeys[] = {
    {SDLK_ESCAPE, VK_ESCAPE}, {SDLK_RETURN, VK_RETURN}, {SDLK_KP_ENTER, VK_RETURN},
    {SDLK_SPACE, VK_SPACE},   {SDLK_TAB, VK_TAB},       {SDLK_BACKSPACE, VK_BACK},
    {SDLK_LEFT, VK_LEFT},     {SDLK_UP, VK_UP},         {SDLK_RIGHT, VK_RIGHT},
    {SDLK_DOWN, VK_DOWN},     {SDLK_PAGEUP, VK_PRIOR},  {SDLK_PAGEDOWN, VK_NEXT},
    {SDLK_HOME, VK_HOME},     {SDLK_END, VK_END},       {SDLK_INSERT, VK_INSERT},
    {SDLK_DELETE, VK_DELETE}, {SDLK_LSHIFT, VK_SHIFT},  {SDLK_RSHIFT, VK_SHIFT},
    {SDLK_LCTRL, VK_CONTROL}, {SDLK_RCTRL, VK_CONTROL}, {SDLK_LALT, VK_MENU},
    {SDLK_RALT, VK_MENU},     {SDLK_F1, VK_F1},         {SDLK_F2, VK_F1 + 1},
    {SDLK_F3, VK_F1 + 2},     {SDLK_F4, VK_F1 + 3},     {SDLK_F5, VK_F1 + 4},
    {SDLK_F6, VK_F1 + 5},     {SDLK_F7, VK_F1 + 6},     {SDLK_F8, VK_F1 + 7},
    {SDLK_F9, VK_F1 + 8},     {SDLK_F10, VK_F1 + 9},    {SDLK_F11, VK_F1 + 10},
    {SDLK_F12, VK_F1 + 11},
};

WPARAM virtual_key(SDL_Keycode key) {
  if (key >= SDLK_a && key <= SDLK_z) return static_cast<WPARAM>('A' + (key - SDLK_a));
  if (key >= SDLK_0 && key <= SDLK_9) return static_cast<WPARAM>('0' + (key - SDLK_0));
  for (const KeyName &name : kKeys) {
    if (name.key == key) return name.virtual_key;
  }
  return 0;
}

// The keys this driver has reported down, so that what the chooser swallows can be let go.
bool key_down[256];
// The buttons held, as WM_MOUSEMOVE's MK_* flags.
WPARAM buttons_held;

constexpr LPARAM kAltContext = LPARAM{1} << 29, kWasDown = LPARAM{1} << 30;
constexpr LPARAM kReleased = static_cast<LPARAM>(static_cast<uintptr_t>(1) << 31);

// A mouse message's lParam: the client-area position, 16 signed bits each; in a display mode
// of the program's own, that mode's pixels.
LPARAM position(const Window *window, int x, int y) {
  if (window != nullptr) mode_position(native_window(*window), x, y);
  return static_cast<LPARAM>((static_cast<uintptr_t>(static_cast<uint16_t>(y)) << 16) |
                             static_cast<uint16_t>(x));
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
// back as the system command of its id. Keys it took while open never reach the window: those
// reported down are let go.
void offer_menu(Window *window) {
  if (window == nullptr) return;
  const UINT_PTR chosen = choose_menu_entry(window, translate);
  for (WPARAM vk = 0; vk < 256; ++vk) {
    if (!key_down[vk]) continue;
    key_down[vk] = false;
    post(window, vk == VK_MENU ? WM_SYSKEYUP : WM_KEYUP, vk, 1 | kWasDown | kReleased);
  }
  if (chosen != 0) post(window, WM_SYSCOMMAND, static_cast<WPARAM>(chosen), 0);
}

void key(const SDL_KeyboardEvent &event, bool down) {
  Window *window = input_window(event.windowID);
  const WPARAM vk = virtual_key(event.keysym.sym);
  if (vk == 0) return;
  // With Alt held, and for Alt and F10 themselves, keys are system keys, as Windows sends them.
  const bool alt = (event.keysym.mod & KMOD_ALT) != 0;
  const bool system = alt || vk == VK_MENU || vk == VK_F1 + 9;
  LPARAM lparam = 1 | (alt ? kAltContext : 0);
  if (!down) {
    lparam |= kWasDown | kReleased;
  } else if (event.repeat != 0 || key_down[vk]) {
    lparam |= kWasDown;
  }
  key_down[vk] = down;
  const UINT message =
      down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
  post(window, message, vk, lparam);
}

// Typed text comes as UTF-8; a window takes it one UTF-16 unit a WM_CHAR.
void text(const SDL_TextInputEvent &event) {
  // With Alt (and not AltGr's Ctrl+Alt), Windows sends system characters, not WM_CHAR.
  // The keys as translated so far, not SDL's state, which is already that of the last event.
  if (key_down[VK_MENU] && !key_down[VK_CONTROL]) return;
  Window *window = input_window(event.windowID);
  const auto *bytes = reinterpret_cast<const unsigned char *>(event.text);
  size_t length = 0;
  while (length < sizeof event.text && bytes[length] != 0)
    ++length;
  for (size_t i = 0; i < length;) {
    uint32_t code = 0;
    i += utf8_read(bytes + i, length - i, code);
    if (code >= 0x10000) {
      post(window, WM_CHAR, 0xD800 + ((code - 0x10000) >> 10), 1);
      post(window, WM_CHAR, 0xDC00 + ((code - 0x10000) & 0x3FF), 1);
    } else {
      post(window, WM_CHAR, code, 1);
    }
  }
}

void button(const SDL_MouseButtonEvent &event, bool down) {
  struct ButtonMessages {
    Uint8 button;
    WPARAM flag;
    UINT down, up;
  };
  static constexpr ButtonMessages kButtons[] = {
      {SDL_BUTTON_LEFT, MK_LBUTTON, WM_LBUTTONDOWN, WM_LBUTTONUP},
      {SDL_BUTTON_RIGHT, MK_RBUTTON, WM_RBUTTONDOWN, WM_RBUTTONUP},
      {SDL_BUTTON_MIDDLE, MK_MBUTTON, WM_MBUTTONDOWN, WM_MBUTTONUP},
  };
  for (const ButtonMessages &b : kButtons) {
    if (b.button != event.button) continue;
    buttons_held = down ? buttons_held | b.flag : buttons_held & ~b.flag;
    Window *window = input_window(event.windowID);
    post(window, down ? b.down : b.up, buttons_held, position(window, event.x, event.y));
  }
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
    case SDL_KEYDOWN:
      key(event.key, true);
      break;
    case SDL_KEYUP:
      key(event.key, false);
      break;
    case SDL_TEXTINPUT:
      text(event.text);
      break;
    case SDL_MOUSEMOTION: {
      Window *window = window_from_id(event.motion.windowID);
      ask_cursor(window);
      post(window, WM_MOUSEMOVE, buttons_held, position(window, event.motion.x, event.motion.y));
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
      button(event.button, true);
      break;
    case SDL_MOUSEBUTTONUP:
      button(event.button, false);
      break;
    case SDL_MOUSEWHEEL: {
      // 64 bits, so that even INT32_MIN turns the other way.
      const int64_t notches = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED
                                  ? -int64_t{event.wheel.y}
                                  : int64_t{event.wheel.y};
      int x = 0, y = 0;
      SDL_GetGlobalMouseState(&x, &y);
      int16_t turns[kWheelMessages];
      const int32_t count = wheel_turns(notches, turns);
      Window *window = input_window(event.wheel.windowID);
      for (int32_t i = 0; i < count; ++i) {
        // On the screen, as Windows gives it.
        post(window, WM_MOUSEWHEEL,
             (static_cast<WPARAM>(static_cast<uint16_t>(turns[i])) << 16) | buttons_held,
             position(nullptr, x, y));
      }
      break;
    }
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
  if (window.native == nullptr) report_refusal("cannot make a window");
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

// The window menu, asked for by Alt+Space or the right button: the chooser.
void window_menu(Window &window) {
  offer_menu(&window);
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
  // What does not fit into the queue waits in SDL's, in order, for the next pump: a message
  // refused there would be a key or button never let go.
  SDL_Event event;
  while (stand_in::room() >= kMostPostsPerEvent && SDL_PollEvent(&event) != 0)
    translate(event);
}

void screen_size(int32_t *width, int32_t *height) {
  SDL_DisplayMode mode{};
  if (!video_ready() || SDL_GetDesktopDisplayMode(0, &mode) != 0) return;
  *width = mode.w;
  *height = mode.h;
}

// The refresh of the display the window is on, where SDL knows it (0 otherwise).
int32_t refresh_rate(const stand_in::Window &window) {
  SDL_DisplayMode mode{};
  const int display = SDL_GetWindowDisplayIndex(native_window(window));
  if (!video_ready() || display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0) return 0;
  return mode.refresh_rate;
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
