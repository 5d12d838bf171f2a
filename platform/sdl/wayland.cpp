// What the SDL2 driver does differently on Wayland, where a program neither places its windows
// nor keeps a pop-up of its own over them.

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/core/report.h"
#include "platform/sdl/driver.h"

#if defined(TW_SDL_WAYLAND)
#include <SDL_syswm.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>
#include <wayland-client.h>
#endif

namespace sdl_driver {
namespace {

#if defined(TW_SDL_WAYLAND)
// A connection of our own to the compositor, made to ask it for a seat and kept: the compositor's
// end shows on it however SDL happens to be waiting (SDL 2.26 spins for ever on a broken
// connection while it waits for a window's first configure, and libdecor faults when the
// compositor goes during SDL's start-up).
wl_display *watched;
// The compositor's loss in the core's one line. Async-signal-safe.
[[noreturn]] void end_lost() {
  const char *name = std::getenv("WAYLAND_DISPLAY");
  stand_in::report_lost({"lost the connection to the Wayland display \"",
                         name != nullptr && *name != '\0' ? name : "wayland-0", "\""});
}

// Whether our connection was hung up on within wait_ms. Async-signal-safe.
bool hung_up(int wait_ms) {
  if (watched == nullptr) return false;
  pollfd connection{wl_display_get_fd(watched), 0, 0};
  return poll(&connection, 1, wait_ms) == 1 && (connection.revents & (POLLHUP | POLLERR)) != 0;
}

// What the compositor sends our connection is read and dropped; its end ends the program.
void *watch(void *) {
  while (wl_display_dispatch(watched) != -1) {
  }
  end_lost();
}

struct sigaction fault_actions[2];
constexpr int kFaults[2] = {SIGSEGV, SIGBUS};

// A fault while SDL starts on a compositor that has just gone is that loss.
void on_fault(int signal_number) {
  if (hung_up(200)) end_lost();
  for (int i = 0; i < 2; ++i) {
    if (kFaults[i] == signal_number) sigaction(signal_number, &fault_actions[i], nullptr);
  }
}
#endif

// Whether the compositor offers a seat (a keyboard or a pointer, or the promise of one). SDL 2.26
// crashes in its start-up on a compositor without one; a display that cannot be asked is left to
// SDL to open and to report. The connection stays, watched from when SDL's video is up; one that
// breaks while it is asked is the compositor's loss.
bool offers_a_seat(const char *name) {
#if defined(TW_SDL_WAYLAND)
  if (watched != nullptr) {
    wl_display_disconnect(watched);
    watched = nullptr;
  }
  wl_display *display = wl_display_connect(name);
  if (display == nullptr) return true;
  bool seat = false;
  static const wl_registry_listener listener = {
      [](void *data, wl_registry *, uint32_t, const char *interface, uint32_t) {
        if (std::strcmp(interface, "wl_seat") == 0) *static_cast<bool *>(data) = true;
      },
      [](void *, wl_registry *, uint32_t) {},
  };
  wl_registry *registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &listener, &seat);
  const bool answered = wl_display_roundtrip(display) != -1;
  wl_registry_destroy(registry);
  if (!answered) end_lost();
  if (seat) {
    watched = display;
  } else {
    wl_display_disconnect(display);
  }
  return seat;
#else
  (void)name;
  return true;
#endif
}

#if defined(TW_SDL_WAYLAND)
// SDL turns the compositor's loss into a quit; a quit with the connection broken is that loss.
int on_quit(void *, SDL_Event *event) {
  if (event->type != SDL_QUIT) return 0;
  const Window *window = stand_in::program_window();
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window == nullptr || window->native == nullptr ||
      !SDL_GetWindowWMInfo(native_window(*window), &info) || info.subsystem != SDL_SYSWM_WAYLAND ||
      info.info.wl.display == nullptr || wl_display_get_error(info.info.wl.display) == 0) {
    return 0;
  }
  end_lost();
}
#endif

}  // namespace

void guard_wayland_start(bool guarded) {
#if defined(TW_SDL_WAYLAND)
  if (watched == nullptr) return;
  struct sigaction action {};
  action.sa_handler = on_fault;
  action.sa_flags = SA_NODEFER;
  for (int i = 0; i < 2; ++i) {
    if (guarded) {
      sigaction(kFaults[i], &action, &fault_actions[i]);
    } else {
      sigaction(kFaults[i], &fault_actions[i], nullptr);
    }
  }
#else
  (void)guarded;
#endif
}

void end_if_wayland_lost() {
#if defined(TW_SDL_WAYLAND)
  // SDL saw the connection break a moment before the kernel shows it on ours.
  if (hung_up(200)) end_lost();
#endif
}

void watch_wayland_connection() {
#if defined(TW_SDL_WAYLAND)
  if (watched == nullptr) return;
  if (!drawn_inside_windows()) {
    // SDL took another display: the compositor's end is no end of ours.
    wl_display_disconnect(watched);
    watched = nullptr;
    return;
  }
  SDL_AddEventWatch(on_quit, nullptr);
  pthread_t watcher;
  if (pthread_create(&watcher, nullptr, watch, nullptr) == 0) pthread_detach(watcher);
#endif
}

bool wayland_reachable(const char *name, char *why, size_t size) {
  const char *handed_over = std::getenv("WAYLAND_SOCKET");
  if (handed_over != nullptr && *handed_over != '\0') return true;
  char path[512];
  const char *folder = std::getenv("XDG_RUNTIME_DIR");
  if (name[0] == '/') {
    std::snprintf(path, sizeof path, "%s", name);
  } else if (folder == nullptr || folder[0] == '\0') {
    std::snprintf(why, size, "XDG_RUNTIME_DIR, the folder of its socket, is not set");
    return false;
  } else {
    std::snprintf(path, sizeof path, "%s/%s", folder, name);
  }
  struct stat found {};
  if (stat(path, &found) != 0) {
    std::snprintf(why, size, "%s: %s", path, std::strerror(errno));
    return false;
  }
  if (!S_ISSOCK(found.st_mode)) {
    std::snprintf(why, size, "%s is not a socket", path);
    return false;
  }
  if (!offers_a_seat(name)) {
    std::snprintf(why, size,
                  "the compositor offers no seat (no keyboard, no pointer), without which this "
                  "SDL cannot start on it");
    return false;
  }
  return true;
}

bool drawn_inside_windows() {
  const char *driver = SDL_GetCurrentVideoDriver();
  return driver != nullptr && std::strcmp(driver, "wayland") == 0;
}

void show_before_the_first_frame(SDL_Window *window) {
  if (!drawn_inside_windows()) return;
  shown_give_back(window);
  SDL_Surface *surface = window_surface(window);
  if (surface == nullptr) return;
  SDL_FillRect(surface, nullptr, 0);
  SDL_UpdateWindowSurface(window);
}

SDL_Point centred_inside(SDL_Window *window, int width, int height) {
  int window_width = 0, window_height = 0;
  SDL_GetWindowSize(window, &window_width, &window_height);
  SDL_Point at{(window_width - width) / 2, (window_height - height) / 2};
  if (at.x < 0) at.x = 0;
  if (at.y < 0) at.y = 0;
  return at;
}

}  // namespace sdl_driver
