// The browser driver's clock, sleeping as the browser's turn, the screensaver as the screen wake
// lock, a message box as a message on the page; and the driver's table.

#include <emscripten.h>

#include "platform/web/backend.h"

namespace {

bool screensaver_active = true;

// Milliseconds since the page started, wrapping at 32 bits, read from the page's clock once
// after each turn of the browser's and each pump, and standing still in between, as Windows'
// tick count stands still between two timer interrupts: the scene asks for it once a copy, 352
// times a frame, and each read of the page's clock is a call out to JavaScript.
DWORD ticks;
bool ticks_read;

DWORD tick_count() {
  if (!ticks_read) {
    ticks = static_cast<DWORD>(static_cast<uint64_t>(emscripten_get_now()));
    ticks_read = true;
  }
  return ticks;
}

void pump_moving_the_clock() {
  ticks_read = false;
  web_backend::pump();
}

// The page's clock in microseconds stands in for the high-resolution counter.
int64_t counter() {
  return static_cast<int64_t>(emscripten_get_now() * 1000.0);
}

int64_t counter_frequency() {
  return 1000000;
}

// No display without a 2D context for the page's canvas.
bool display_available() {
  return web_display_available() != 0;
}

void screen_size(int32_t *width, int32_t *height) {
  *width = web_screen_width();
  *height = web_screen_height();
}

bool screensaver_get(BOOL *active) {
  *active = screensaver_active ? TRUE : FALSE;
  return true;
}

bool screensaver_set(bool active) {
  screensaver_active = active;
  web_keep_awake(active ? 0 : 1);
  return true;
}

bool level_supported(DWORD flags) {
  return (flags & (DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN)) == 0;
}

// The message goes on the page, where a dialog would hold up everything else in it.
void message_box(const char *text, UINT) {
  web_show_message(text);
}

}  // namespace

using namespace web_backend;

// The page's one thread is the browser's too: giving up the time slice is its turn until the
// next animation frame, and a longer sleep waits for a timer that long.
void driver_sleep(DWORD milliseconds) {
  const double until = emscripten_get_now() + milliseconds;
  do {
    web_yield(static_cast<double>(milliseconds));
  } while (milliseconds != 0 && emscripten_get_now() < until);
  ticks_read = false;
}

const stand_in::Driver platform_driver = {
    .tick_count = tick_count,
    .counter = counter,
    .counter_frequency = counter_frequency,
    .display_available = display_available,
    .screen_size = screen_size,
    .window_create = window_create,
    .window_show = window_show,
    .window_destroy = window_destroy,
    .window_place = window_place,
    .frame = nullptr,
    .client_area = nullptr,
    .window_command = nullptr,
    .menu_appended = menu_appended,
    .window_menu = window_menu,
    .cursor_show = cursor_show,
    .window_caption = window_caption,
    .pump = pump_moving_the_clock,
    .wait_for_events = nullptr,
    .screensaver_get = screensaver_get,
    .screensaver_set = screensaver_set,
    .system_directory = nullptr,
    .refuses_search_flags = nullptr,
    .surface_create = surface_create,
    .surface_release = surface_release,
    .surface_sync = nullptr,
    .surface_lock = nullptr,
    .surface_unlock = surface_unlock,
    .blit = blit,
    .surface_restore = nullptr,
    .level_supported = level_supported,
    .max_back_buffers = nullptr,
    .flip = nullptr,
    .set_display_mode = nullptr,
    .restore_display_mode = nullptr,
    .message_box = message_box,
    .trace = nullptr,
    .fails = nullptr,
    .refresh_rate = nullptr,
    .chooser_show = nullptr,
    .chooser_event = nullptr,
};
