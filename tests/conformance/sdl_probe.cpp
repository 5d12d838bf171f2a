// The SDL driver's probe, in process over SDL's dummy video, or over the real display that
// TW_CONFORMANCE_DISPLAY names ("x11", "wayland"; the environment has DISPLAY or WAYLAND_DISPLAY
// for it, as tests/conformance/desktop_test.cpp starts the binary). On the dummy video the probe
// starts the video itself, so that the driver finds it up and makes its windows there (it would
// refuse a dummy display it started on its own); on a real one the driver starts it, as in a
// program. The window surface is what the display shows; events are pushed into SDL's queue as a
// display would put them there.

#include <SDL.h>
#include <SDL_syswm.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>

#include "platform/core/core.h"
#include "tests/conformance/probe.h"

namespace {

SDL_Window *program_window() {
  const stand_in::Window *window = stand_in::program_window();
  return window != nullptr ? static_cast<SDL_Window *>(window->native) : nullptr;
}

const char *real_display() {
  const char *named = getenv("TW_CONFORMANCE_DISPLAY");
  return named != nullptr && *named != '\0' ? named : nullptr;
}

void start() {
  if (real_display() != nullptr) return;
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  // The screensaver as a desktop has it, which SDL would otherwise switch off as it starts.
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  SDL_InitSubSystem(SDL_INIT_VIDEO);
}

bool shown(std::vector<uint32_t> &pixels, int32_t &width, int32_t &height) {
  SDL_Window *window = program_window();
  SDL_Surface *surface = window != nullptr ? SDL_GetWindowSurface(window) : nullptr;
  if (surface == nullptr) return false;
  SDL_Surface *read = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGB888, 0);
  if (read == nullptr) return false;
  width = read->w, height = read->h;
  pixels.assign(size_t(width) * size_t(height), 0);
  for (int32_t y = 0; y < height; ++y) {
    const auto *row = reinterpret_cast<const uint32_t *>(
        static_cast<const uint8_t *>(read->pixels) + size_t(y) * size_t(read->pitch));
    for (int32_t x = 0; x < width; ++x)
      pixels[size_t(y) * size_t(width) + size_t(x)] = row[x] & 0xFFFFFF;
  }
  SDL_FreeSurface(read);
  return true;
}

void push_key(SDL_Scancode place, bool down, Uint16 modifiers = KMOD_NONE) {
  SDL_Event event{};
  event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  event.key.windowID = SDL_GetWindowID(program_window());
  event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  event.key.keysym.scancode = place;
  event.key.keysym.sym = SDL_GetKeyFromScancode(place);
  event.key.keysym.mod = modifiers;
  SDL_PushEvent(&event);
}

// The suite presses Escape, letters and the chooser's keys.
SDL_Scancode place_of(WPARAM virtual_key) {
  switch (virtual_key) {
    case VK_ESCAPE:
      return SDL_SCANCODE_ESCAPE;
    case VK_DOWN:
      return SDL_SCANCODE_DOWN;
    case VK_RETURN:
      return SDL_SCANCODE_RETURN;
    default:
      return virtual_key >= 'A' && virtual_key <= 'Z'
                 ? SDL_Scancode(SDL_SCANCODE_A + (virtual_key - 'A'))
                 : SDL_SCANCODE_UNKNOWN;
  }
}

void key(WPARAM virtual_key) {
  push_key(place_of(virtual_key), true);
  push_key(place_of(virtual_key), false);
}

void push_button(Uint32 type, int32_t x, int32_t y) {
  SDL_Event event{};
  event.type = type;
  event.button.windowID = SDL_GetWindowID(program_window());
  event.button.button = SDL_BUTTON_LEFT;
  event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
  event.button.clicks = 1;
  event.button.x = x, event.button.y = y;
  SDL_PushEvent(&event);
}

void click(int32_t x, int32_t y) {
  SDL_Event event{};
  event.type = SDL_MOUSEMOTION;
  event.motion.windowID = SDL_GetWindowID(program_window());
  event.motion.x = x, event.motion.y = y;
  SDL_PushEvent(&event);
  push_button(SDL_MOUSEBUTTONDOWN, x, y);
  push_button(SDL_MOUSEBUTTONUP, x, y);
}

// A real display's pointer is its own, and its moves come after a pushed one: the pointer is
// moved there for real, and the display's move arrives after the pushed clicks.
void click_at_the_display(int32_t x, int32_t y) {
  SDL_WarpMouseInWindow(program_window(), x, y);
  push_button(SDL_MOUSEBUTTONDOWN, x, y);
  push_button(SDL_MOUSEBUTTONUP, x, y);
}

// The chooser's keys wait until its pop-up is shown: pushed before, the pump would take them
// for the program's window along with the Alt+Space that opens it.
WPARAM chooser_keys[8];
int32_t chooser_key_count;

int push_when_the_chooser_shows(void *, SDL_Event *event) {
  if (chooser_key_count == 0 || event->type != SDL_WINDOWEVENT ||
      event->window.event != SDL_WINDOWEVENT_SHOWN) {
    return 0;
  }
  SDL_Window *shown = SDL_GetWindowFromID(event->window.windowID);
  if (shown == nullptr || shown == program_window()) return 0;
  const int32_t count = chooser_key_count;
  chooser_key_count = 0;
  for (int32_t i = 0; i < count; ++i)
    key(chooser_keys[i]);
  return 0;
}

void choose(const WPARAM *keys, int32_t count) {
  static bool watching = false;
  if (!watching) SDL_AddEventWatch(push_when_the_chooser_shows, nullptr);
  watching = true;
  chooser_key_count = count < 8 ? count : 8;
  std::memcpy(chooser_keys, keys, sizeof(WPARAM) * size_t(chooser_key_count));
  push_key(SDL_SCANCODE_LALT, true, KMOD_LALT);
  push_key(SDL_SCANCODE_SPACE, true, KMOD_LALT);
  push_key(SDL_SCANCODE_SPACE, false, KMOD_LALT);
  push_key(SDL_SCANCODE_LALT, false);
}

// The program's window gets the keyboard: asked of a real display, which says so as it gives it;
// told as a display would on the dummy one, which has no keyboard to give.
void activate() {
  if (real_display() != nullptr) {
    SDL_RaiseWindow(program_window());
    return;
  }
  SDL_Event event{};
  event.type = SDL_WINDOWEVENT;
  event.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
  event.window.windowID = SDL_GetWindowID(program_window());
  SDL_PushEvent(&event);
}

void close() {
  SDL_Event event{};
  event.type = SDL_WINDOWEVENT;
  event.window.event = SDL_WINDOWEVENT_CLOSE;
  event.window.windowID = SDL_GetWindowID(program_window());
  SDL_PushEvent(&event);
}

// No display named and no video up: the driver finds none to open on.
void refuse() {
  // Every case's start took the video once more.
  while (SDL_WasInit(SDL_INIT_VIDEO) != 0)
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  unsetenv("SDL_VIDEODRIVER");
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
}

// The X connection gone, as when the server ends: closed under Xlib, whose next request fails.
void lose_x() {
  SDL_SysWMinfo info{};
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(program_window(), &info) || info.subsystem != SDL_SYSWM_X11) return;
  ::close(ConnectionNumber(info.info.x11.display));
}

DriverProbe probe() {
  DriverProbe made{
      .start = start,
      .shown = shown,
      .activate = activate,
      .key = key,
      .close = close,
      .refuse = refuse,
      .click = click,
      .choose = choose,
  };
  const char *display = real_display();
  if (display != nullptr) made.click = click_at_the_display;
  // Wayland lets no program place a pop-up: the chooser is drawn inside the window, and shows
  // no window whose appearance could bring its keys. What weston shows is read back from its
  // X window, and its loss is the compositor's: both are tests/xwindow's.
  // Nor may it move the pointer.
  if (display != nullptr && std::strcmp(display, "wayland") == 0) {
    made.click = nullptr;
    made.choose = nullptr;
    made.shown = nullptr;
  }
  if (display != nullptr && std::strcmp(display, "x11") == 0) made.lose = lose_x;
  return made;
}

}  // namespace

const DriverProbe driver_probe = probe();
