// The null driver: the smallest complete driver of the stand-in, a display that shows nothing.
// A new driver starts as a copy of this file: its table holds every required hook, and of the
// optional ones only the system folder (for the loader's search), the exclusive mode's chains
// and modes (for the fullscreen presenter) and a pump that takes the quit signals (a POSIX
// system's, platform/posix); each says what a real display does there.
// The core (platform/core) does the rest: the classes, windows, messages, the menu, the loader
// and the DirectDraw objects with all their checks.

#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/core/core.h"
#include "platform/posix/signals.h"

namespace {

using namespace ddraw_status;
using stand_in::Surface;
using stand_in::Window;

// The clock: milliseconds and a high-resolution count from one steady clock.
int64_t counter() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
int64_t counter_frequency() {
  return 1000000;
}
DWORD tick_count() {
  return static_cast<DWORD>(counter() / 1000);
}

// The display: a real driver says whether it could be opened, and how large it is.
bool display_available() {
  return true;
}
void screen_size(int32_t *width, int32_t *height) {
  *width = 1024, *height = 768;
}

// The screensaver setting, as the desktop keeps it.
bool screensaver = true;
bool screensaver_get(BOOL *active) {
  return *active = screensaver, true;
}
bool screensaver_set(bool active) {
  return screensaver = active, true;
}

const char *system_directory() {
  return "C:\\Windows\\System32";
}

// Surfaces: memory the program writes for the offscreen and back buffers; the primary surface
// is the display's, which a real driver shows blits and flips on.
DWORD mode_width = 640, mode_height = 480;
HRESULT surface_create(Surface &surface) {
  surface.format = {sizeof(DDPIXELFORMAT), DDPF_RGB, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0};
  if (surface.primary()) return DD_OK;
  if (surface.role == stand_in::SurfaceRole::kBack) {
    surface.width = static_cast<int32_t>(mode_width);
    surface.height = static_cast<int32_t>(mode_height);
  }
  surface.pitch = surface.width * 4;
  surface.memory = static_cast<uint8_t *>(std::calloc(size_t(surface.pitch) * surface.height, 1));
  return surface.memory != nullptr ? DD_OK : kOutOfVideoMemory;
}
void surface_release(Surface &surface) {
  std::free(surface.memory);
}
HRESULT blit(Surface &, Surface &, const RECT &, const RECT &) {
  return DD_OK;
}
HRESULT flip(Surface &) {
  return DD_OK;
}
DWORD max_back_buffers() {
  return 2;
}
HRESULT set_display_mode(HWND, DWORD width, DWORD height, DWORD bits) {
  if (bits != 32) return kInvalidMode;
  mode_width = width, mode_height = height;
  return DD_OK;
}

}  // namespace

// A real wait: the frame loop runs at the pace a display would set.
void driver_sleep(DWORD milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// Left out, so the core does without them: native windows (made, shown, placed, destroyed),
// a frame, events of a display to pump (the pump only turns a quit signal into the close), the
// pointer, a menu of its own, anything a surface loses, a mode to
// give back, the trace and the faults.
const stand_in::Driver platform_driver = {
    .tick_count = tick_count,
    .counter = counter,
    .counter_frequency = counter_frequency,
    .display_available = display_available,
    .screen_size = screen_size,
    .pump = posix_post_quit,
    .screensaver_get = screensaver_get,
    .screensaver_set = screensaver_set,
    .system_directory = system_directory,
    .surface_create = surface_create,
    .surface_release = surface_release,
    .blit = blit,
    .max_back_buffers = max_back_buffers,
    .flip = flip,
    .set_display_mode = set_display_mode,
};
