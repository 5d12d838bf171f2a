// The null driver: the smallest complete driver of the stand-in, a display that shows nothing.
// A new backend starts as a copy of this file: every hook below is one the core calls, and each
// says what a real display does there. The core (platform/core) does the rest: the classes,
// windows, messages, the menu, the loader and the DirectDraw objects with all their checks.

#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/core/core.h"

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

// The optional hooks are null: no native windows to make, show, place or destroy, no frame, no
// events to pump, no pointer, no menu of its own, nothing a surface loses, every cooperative
// level, no mode to give back, no trace, no faults.
void driver_sleep(DWORD milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

const stand_in::Driver platform_driver = {
    .tick_count = tick_count,
    .counter = counter,
    .counter_frequency = counter_frequency,
    .display_available = display_available,
    .screen_size = screen_size,
    .window_create = nullptr,
    .window_show = nullptr,
    .window_destroy = nullptr,
    .window_place = nullptr,
    .frame = nullptr,
    .client_area = nullptr,
    .window_command = nullptr,
    .menu_appended = nullptr,
    .window_menu = nullptr,
    .cursor_show = nullptr,
    .window_caption = nullptr,
    .pump = nullptr,
    .wait_for_events = nullptr,
    .screensaver_get = screensaver_get,
    .screensaver_set = screensaver_set,
    .system_directory = system_directory,
    .refuses_search_flags = nullptr,
    .surface_create = surface_create,
    .surface_release = surface_release,
    .surface_sync = nullptr,
    .surface_lock = nullptr,
    .surface_unlock = nullptr,
    .blit = blit,
    .surface_restore = nullptr,
    .level_supported = nullptr,
    .max_back_buffers = max_back_buffers,
    .flip = flip,
    .set_display_mode = set_display_mode,
    .restore_display_mode = nullptr,
    .message_box = nullptr,
    .trace = nullptr,
    .fails = nullptr,
    .refresh_rate = nullptr,
    .chooser_show = nullptr,
    .chooser_event = nullptr,
};
