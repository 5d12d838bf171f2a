// The SDL driver's probe, in process over SDL's dummy video: the probe starts the video itself,
// so that the driver finds it up and makes its windows there (it would refuse a dummy display
// it started on its own). The window surface is what the display shows; events are pushed into
// SDL's queue as a display would put them there.

#include <SDL.h>
#include <stdlib.h>

#include "platform/core/core.h"
#include "tests/conformance/probe.h"

namespace {

SDL_Window *program_window() {
  const stand_in::Window *window = stand_in::program_window();
  return window != nullptr ? static_cast<SDL_Window *>(window->native) : nullptr;
}

void start() {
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

void push_key(SDL_Scancode place, bool down) {
  SDL_Event event{};
  event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  event.key.windowID = SDL_GetWindowID(program_window());
  event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  event.key.keysym.scancode = place;
  event.key.keysym.sym = SDL_GetKeyFromScancode(place);
  SDL_PushEvent(&event);
}

// The suite presses Escape and letters.
void key(WPARAM virtual_key) {
  const SDL_Scancode place = virtual_key == VK_ESCAPE ? SDL_SCANCODE_ESCAPE
                             : virtual_key >= 'A' && virtual_key <= 'Z'
                                 ? SDL_Scancode(SDL_SCANCODE_A + (virtual_key - 'A'))
                                 : SDL_SCANCODE_UNKNOWN;
  push_key(place, true);
  push_key(place, false);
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
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  unsetenv("SDL_VIDEODRIVER");
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
}

}  // namespace

const DriverProbe driver_probe = {
    .start = start,
    .shown = shown,
    .key = key,
    .close = close,
    .refuse = refuse,
    .says_refusal = true,
    .takes_quit_signals = true,
};
