// The SDL2 driver's start-up: SDL's video on the display the environment names, and the
// driver's table. The quit signals are platform/posix's.

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/core/report.h"
#include "platform/posix/clock.h"
#include "platform/sdl/driver.h"

namespace sdl_driver {
namespace {

bool named(const char *value) {
  return value != nullptr && *value != '\0';
}

// Why the Wayland display named cannot be reached, found before libwayland would say so in a line
// of its own; empty when it may be.
char wayland_problem[320];

// The one line a user sees when there is no display: which one could not be opened, and why
// where that is known.
void report_no_display(const char *x_display, const char *wayland_display) {
  end_if_wayland_lost();
  const char *problem_separator = *wayland_problem != '\0' ? ": " : "";
  if (!named(x_display) && !named(wayland_display)) {
    stand_in::report_refusal("no display to open: neither DISPLAY nor WAYLAND_DISPLAY is set");
  } else if (named(wayland_display) && named(x_display)) {
    stand_in::report_refusal("cannot open the Wayland display \"%s\"%s%s or the X display \"%s\"",
                             wayland_display, problem_separator, wayland_problem, x_display);
  } else if (named(wayland_display)) {
    stand_in::report_refusal("cannot open the Wayland display \"%s\"%s%s", wayland_display,
                             problem_separator, wayland_problem);
  } else {
    stand_in::report_refusal("cannot open the X display \"%s\"", x_display);
  }
}

}  // namespace

bool video_ready() {
  if (SDL_WasInit(SDL_INIT_VIDEO) != 0) return true;
  static bool reported = false;
  if (reported) return false;
  // The presenter switches the screensaver itself; SDL would otherwise inhibit it on its own.
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  // A click that comes just after the window got the keyboard counts, as every other does (SDL
  // would drop one within 10 ms of it, such as the next right click after the chooser).
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  // The quit signals are ours, all four alike.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  const char *x_display = std::getenv("DISPLAY");
  const char *wayland_display = std::getenv("WAYLAND_DISPLAY");
  // Only the display the environment names is tried, so that no other driver's probe has its
  // say; a driver the user names is left to SDL.
  if (!named(std::getenv("SDL_VIDEODRIVER"))) {
    if (!named(x_display) && !named(wayland_display)) {
      report_no_display(x_display, wayland_display);
      reported = true;
      return false;
    }
    if (named(wayland_display) &&
        !wayland_reachable(wayland_display, wayland_problem, sizeof wayland_problem)) {
      if (!named(x_display)) {
        report_no_display(x_display, wayland_display);
        reported = true;
        return false;
      }
    }
    // X alone where no Wayland display is there to try.
    if (!named(wayland_display) || *wayland_problem != '\0') {
      SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    }
  }
  take_x_errors();
  guard_wayland_start(true);
  const int started = SDL_InitSubSystem(SDL_INIT_VIDEO);
  guard_wayland_start(false);
  if (started != 0) {
    report_no_display(x_display, wayland_display);
    reported = true;
    return false;
  }
  const char *driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr || std::strcmp(driver, "dummy") == 0 ||
      std::strcmp(driver, "offscreen") == 0) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    // SDL falls back to these when the display named cannot be opened.
    if (named(std::getenv("SDL_VIDEODRIVER"))) {
      stand_in::report_refusal("SDL's %s video driver shows nothing: no display to open",
                               driver != nullptr ? driver : "(none)");
    } else {
      report_no_display(x_display, wayland_display);
    }
    reported = true;
    return false;
  }
  // On X11 the window surface goes to the display as it is, through shared memory, rather than
  // through a renderer's texture: our blit has already put the frame there. Wayland has no such
  // surface of its own: there SDL's own choice, a renderer, stands behind the window surface.
  if (std::strcmp(driver, "x11") == 0) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // Whatever way the process ends through exit, SDL gives back the display and the screensaver;
  // a display that went away ends it without that.
  static bool registered = false;
  if (!registered) {
    std::atexit(SDL_Quit);
    watch_x_connection();
    watch_wayland_connection();
    registered = true;
  }
  return true;
}

}  // namespace sdl_driver

using namespace sdl_driver;

namespace {

// The folder that GetSystemDirectoryA names; the loader knows DirectDraw by that path too.
const char *system_directory() {
  return "C:\\Windows\\System32";
}

DWORD max_back_buffers() {
  return 2;
}

}  // namespace

void driver_sleep(DWORD milliseconds) {
  posix_sleep(milliseconds);
}

const stand_in::Driver platform_driver = {
    .tick_count = posix_tick_count,
    .counter = posix_counter,
    .counter_frequency = posix_counter_frequency,
    .display_available = video_ready,
    .screen_size = screen_size,
    .window_create = window_create,
    .window_show = window_show,
    .window_destroy = window_destroy,
    .window_place = window_place,
    .client_area = client_area,
    .window_command = window_command,
    .cursor_show = cursor_show,
    .window_caption = window_caption,
    .pump = pump,
    .wait_for_events = wait_for_events,
    .screensaver_get = screensaver_get,
    .screensaver_set = screensaver_set,
    .system_directory = system_directory,
    .surface_create = surface_create,
    .surface_release = surface_release,
    .surface_sync = surface_sync,
    .surface_lock = surface_lock,
    .surface_unlock = surface_unlock,
    .blit = blit,
    .surface_restore = surface_restore,
    .max_back_buffers = max_back_buffers,
    .flip = flip,
    .set_display_mode = set_display_mode,
    .restore_display_mode = restore_display_mode,
    .refresh_rate = refresh_rate,
    .chooser_show = chooser_show,
    .chooser_event = chooser_event,
};
