// The SDL2 driver's windows: native windows for the stand-in's, the system menu offered as a
// chooser, and SDL's events turned into the messages a window procedure expects.

#include "platform/posix/signals.h"
#include "platform/sdl/driver.h"
#include "platform/sdl/sdl.h"
#include "platform/sdl/units.h"

namespace sdl_driver {
namespace {

constexpr DWORD kThickFrame = 0x00040000;  // the sizing border of an overlapped window
constexpr WPARAM kSysCommandMinimize = 0xF020, kSysCommandMaximize = 0xF030;
constexpr WPARAM kSysCommandRestore = 0xF120;
// The most messages one event posts: a text event's 31 bytes as 31 UTF-16 units.
constexpr int32_t kMostPostsPerEvent = 32;

// The keys by their place on the keyboard, one row a key, named as Windows names that place on
// the US layout; the letters are the layout's own (below). Both Shifts, Ctrls and Alts are one
// key each, as WM_KEYDOWN has them; the keypad is the keypad's whatever Num Lock says.
struct KeyPlace {
  SDL_Scancode place;
  WPARAM virtual_key;
};

constexpr KeyPlace kKeys[] = {
    {SDL_SCANCODE_ESCAPE, VK_ESCAPE},
    {SDL_SCANCODE_F1, VK_F1},
    {SDL_SCANCODE_F2, VK_F1 + 1},
    {SDL_SCANCODE_F3, VK_F1 + 2},
    {SDL_SCANCODE_F4, VK_F1 + 3},
    {SDL_SCANCODE_F5, VK_F1 + 4},
    {SDL_SCANCODE_F6, VK_F1 + 5},
    {SDL_SCANCODE_F7, VK_F1 + 6},
    {SDL_SCANCODE_F8, VK_F1 + 7},
    {SDL_SCANCODE_F9, VK_F1 + 8},
    {SDL_SCANCODE_F10, VK_F1 + 9},
    {SDL_SCANCODE_F11, VK_F1 + 10},
    {SDL_SCANCODE_F12, VK_F1 + 11},
    {SDL_SCANCODE_PRINTSCREEN, VK_SNAPSHOT},
    {SDL_SCANCODE_SCROLLLOCK, VK_SCROLL},
    {SDL_SCANCODE_PAUSE, VK_PAUSE},
    {SDL_SCANCODE_GRAVE, VK_OEM_3},
    {SDL_SCANCODE_1, '1'},
    {SDL_SCANCODE_2, '2'},
    {SDL_SCANCODE_3, '3'},
    {SDL_SCANCODE_4, '4'},
    {SDL_SCANCODE_5, '5'},
    {SDL_SCANCODE_6, '6'},
    {SDL_SCANCODE_7, '7'},
    {SDL_SCANCODE_8, '8'},
    {SDL_SCANCODE_9, '9'},
    {SDL_SCANCODE_0, '0'},
    {SDL_SCANCODE_MINUS, VK_OEM_MINUS},
    {SDL_SCANCODE_EQUALS, VK_OEM_PLUS},
    {SDL_SCANCODE_BACKSPACE, VK_BACK},
    {SDL_SCANCODE_TAB, VK_TAB},
    {SDL_SCANCODE_LEFTBRACKET, VK_OEM_4},
    {SDL_SCANCODE_RIGHTBRACKET, VK_OEM_6},
    {SDL_SCANCODE_BACKSLASH, VK_OEM_5},
    {SDL_SCANCODE_NONUSHASH, VK_OEM_5},  // the ISO key beside Return, where SDL tells it apart
    {SDL_SCANCODE_CAPSLOCK, VK_CAPITAL},
    {SDL_SCANCODE_SEMICOLON, VK_OEM_1},
    {SDL_SCANCODE_APOSTROPHE, VK_OEM_7},
    {SDL_SCANCODE_RETURN, VK_RETURN},
    {SDL_SCANCODE_LSHIFT, VK_SHIFT},
    {SDL_SCANCODE_NONUSBACKSLASH, VK_OEM_102},
    {SDL_SCANCODE_COMMA, VK_OEM_COMMA},
    {SDL_SCANCODE_PERIOD, VK_OEM_PERIOD},
    {SDL_SCANCODE_SLASH, VK_OEM_2},
    {SDL_SCANCODE_RSHIFT, VK_SHIFT},
    {SDL_SCANCODE_LCTRL, VK_CONTROL},
    {SDL_SCANCODE_LGUI, VK_LWIN},
    {SDL_SCANCODE_LALT, VK_MENU},
    {SDL_SCANCODE_SPACE, VK_SPACE},
    {SDL_SCANCODE_RALT, VK_MENU},
    {SDL_SCANCODE_RGUI, VK_RWIN},
    {SDL_SCANCODE_APPLICATION, VK_APPS},
    {SDL_SCANCODE_RCTRL, VK_CONTROL},
    {SDL_SCANCODE_INSERT, VK_INSERT},
    {SDL_SCANCODE_HOME, VK_HOME},
    {SDL_SCANCODE_PAGEUP, VK_PRIOR},
    {SDL_SCANCODE_DELETE, VK_DELETE},
    {SDL_SCANCODE_END, VK_END},
    {SDL_SCANCODE_PAGEDOWN, VK_NEXT},
    {SDL_SCANCODE_LEFT, VK_LEFT},
    {SDL_SCANCODE_UP, VK_UP},
    {SDL_SCANCODE_RIGHT, VK_RIGHT},
    {SDL_SCANCODE_DOWN, VK_DOWN},
    {SDL_SCANCODE_NUMLOCKCLEAR, VK_NUMLOCK},
    {SDL_SCANCODE_KP_DIVIDE, VK_DIVIDE},
    {SDL_SCANCODE_KP_MULTIPLY, VK_MULTIPLY},
    {SDL_SCANCODE_KP_MINUS, VK_SUBTRACT},
    {SDL_SCANCODE_KP_7, VK_NUMPAD0 + 7},
    {SDL_SCANCODE_KP_8, VK_NUMPAD0 + 8},
    {SDL_SCANCODE_KP_9, VK_NUMPAD0 + 9},
    {SDL_SCANCODE_KP_PLUS, VK_ADD},
    {SDL_SCANCODE_KP_4, VK_NUMPAD0 + 4},
    {SDL_SCANCODE_KP_5, VK_NUMPAD0 + 5},
    {SDL_SCANCODE_KP_6, VK_NUMPAD0 + 6},
    {SDL_SCANCODE_KP_1, VK_NUMPAD0 + 1},
    {SDL_SCANCODE_KP_2, VK_NUMPAD0 + 2},
    {SDL_SCANCODE_KP_3, VK_NUMPAD0 + 3},
    {SDL_SCANCODE_KP_ENTER, VK_RETURN},
    {SDL_SCANCODE_KP_0, VK_NUMPAD0},
    {SDL_SCANCODE_KP_PERIOD, VK_DECIMAL},
    {SDL_SCANCODE_KP_COMMA, VK_SEPARATOR},  // the Brazilian keypad's
};

// Where a layout puts punctuation on a letter's place (French AZERTY's ',' where the US layout
// has M), the key is that punctuation's, as Windows names it.
struct KeyMeaning {
  SDL_Keycode key;
  WPARAM virtual_key;
};

constexpr KeyMeaning kPunctuation[] = {
    {SDLK_SEMICOLON, VK_OEM_1},    {SDLK_EQUALS, VK_OEM_PLUS},   {SDLK_COMMA, VK_OEM_COMMA},
    {SDLK_MINUS, VK_OEM_MINUS},    {SDLK_PERIOD, VK_OEM_PERIOD}, {SDLK_SLASH, VK_OEM_2},
    {SDLK_BACKQUOTE, VK_OEM_3},    {SDLK_LEFTBRACKET, VK_OEM_4}, {SDLK_BACKSLASH, VK_OEM_5},
    {SDLK_RIGHTBRACKET, VK_OEM_6}, {SDLK_QUOTE, VK_OEM_7},
};

WPARAM virtual_key(const SDL_Keysym &key) {
  if (key.sym >= SDLK_a && key.sym <= SDLK_z) return static_cast<WPARAM>('A' + (key.sym - SDLK_a));
  for (const KeyPlace &k : kKeys) {
    if (k.place == key.scancode) return k.virtual_key;
  }
  if (key.scancode < SDL_SCANCODE_A || key.scancode > SDL_SCANCODE_Z) return 0;
  for (const KeyMeaning &k : kPunctuation) {
    if (k.key == key.sym) return k.virtual_key;
  }
  // A layout without Latin letters (Cyrillic): the place's letter, as Windows has it.
  return static_cast<WPARAM>('A' + (key.scancode - SDL_SCANCODE_A));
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

void key(const SDL_KeyboardEvent &event, bool down) {
  Window *window = input_window(event.windowID);
  const WPARAM vk = virtual_key(event.keysym);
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
  shown_give_back(native_window(window));
  SDL_DestroyWindow(native_window(window));
  window.native = nullptr;
}

// A window without a caption placed over the whole screen is the desktop's fullscreen: the
// window manager then lets it cover panels and docks too. Anything else is an ordinary window,
// with the frame its style asks for.
bool covers_screen(const Window &window) {
  int32_t width = 0, height = 0;
  screen_size(&width, &height);
  return (window.style & WS_OVERLAPPEDWINDOW) == 0 && window.x <= 0 && window.y <= 0 &&
         window.x + window.width >= width && window.y + window.height >= height;
}

void window_place(Window &window) {
  SDL_Window *sdl_window = native_window(window);
  int old_width = 0, old_height = 0;
  SDL_GetWindowSize(sdl_window, &old_width, &old_height);
  const bool fullscreen = (SDL_GetWindowFlags(sdl_window) & SDL_WINDOW_FULLSCREEN_DESKTOP) ==
                          SDL_WINDOW_FULLSCREEN_DESKTOP;
  if (covers_screen(window)) {
    // The window covers the display first, for desktops without a window manager to do it.
    if (!fullscreen) {
      SDL_SetWindowBordered(sdl_window, SDL_FALSE);
      SDL_SetWindowPosition(sdl_window, window.x, window.y);
      SDL_SetWindowSize(sdl_window, window.width, window.height);
      SDL_SetWindowFullscreen(sdl_window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    }
    SDL_GetWindowSize(sdl_window, &window.width, &window.height);
    if (window.width != old_width || window.height != old_height) {
      surfaces_lost(sdl_window);
      stand_in::invalidate(window);
    }
    return;
  }
  if (fullscreen) SDL_SetWindowFullscreen(sdl_window, 0);
  SDL_SetWindowBordered(sdl_window,
                        (window.style & WS_OVERLAPPEDWINDOW) != 0 ? SDL_TRUE : SDL_FALSE);
  SDL_SetWindowResizable(sdl_window, (window.style & kThickFrame) != 0 ? SDL_TRUE : SDL_FALSE);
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

void pass_on(const SDL_Event &event) {
  translate(event);
}

WPARAM key_of(const SDL_Keysym &key) {
  return virtual_key(key);
}

// Keys that the chooser took while open never reach the window: those reported down are let go.
void let_go_keys(Window &window) {
  for (WPARAM vk = 0; vk < 256; ++vk) {
    if (!key_down[vk]) continue;
    key_down[vk] = false;
    post(&window, vk == VK_MENU ? WM_SYSKEYUP : WM_KEYUP, vk, 1 | kWasDown | kReleased);
  }
}

void window_command(Window &window, WPARAM command) {
  if (command == kSysCommandMinimize) SDL_MinimizeWindow(native_window(window));
  if (command == kSysCommandMaximize) SDL_MaximizeWindow(native_window(window));
  if (command == kSysCommandRestore) SDL_RestoreWindow(native_window(window));
}

void cursor_show(bool shown) {
  SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE);
}

void window_caption(Window &window, const char *caption) {
  SDL_SetWindowTitle(native_window(window), caption);
}

void pump() {
  posix_post_quit();
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
  // What does not fit into the queue waits in SDL's, in order, for the next pump: a message
  // refused there would be a key or button never let go.
  SDL_Event event;
  while (stand_in::room() >= kMostPostsPerEvent && SDL_PollEvent(&event) != 0)
    translate(event);
}

// Long enough to take no processor time worth the name, short enough that a quit signal, which
// wakes no wait of SDL's, is seen soon.
constexpr int kMostEventWaitMs = 100;

void wait_for_events() {
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0 || posix_quit_waiting()) return;
  SDL_WaitEventTimeout(nullptr, kMostEventWaitMs);
}

// The display's mode in force: the desktop's, or the program's own while it switched to one.
void screen_size(int32_t *width, int32_t *height) {
  SDL_DisplayMode mode{};
  if (!video_ready() || SDL_GetCurrentDisplayMode(0, &mode) != 0) return;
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

}  // namespace sdl_driver

void sdl_post(UINT message, WPARAM wparam, LPARAM lparam) {
  sdl_driver::post(stand_in::program_window(), message, wparam, lparam);
}
