// What the SDL2 driver does differently on Wayland, where a program neither places its windows
// nor keeps a pop-up of its own over them.

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/sdl/backend.h"

#if defined(TW_SDL_WAYLAND)
#include <SDL_syswm.h>
#include <unistd.h>
#include <wayland-client.h>
#endif

namespace sdl_backend {
namespace {

// Whether the compositor offers a seat (a keyboard or a pointer, or the promise of one). SDL 2.26
// crashes in its start-up on a compositor without one; a display that cannot be asked is left to
// SDL to open and to report.
bool offers_a_seat(const char *name) {
#if defined(TW_SDL_WAYLAND)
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
  wl_display_roundtrip(display);
  wl_registry_destroy(registry);
  wl_display_disconnect(display);
  return seat;
#else
  (void)name;
  return true;
#endif
}

#if defined(TW_SDL_WAYLAND)
void say(const char *text) {
  if (write(STDERR_FILENO, text, std::strlen(text)) < 0) {
  }
}

// SDL turns the compositor's loss into a quit; a quit with the connection broken is that loss,
// said in one line and ended at once with the X connection's status: nothing is left to give
// back on a display that has gone.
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
  const char *name = std::getenv("WAYLAND_DISPLAY");
  say(program_invocation_short_name);
  say(": lost the connection to the Wayland display \"");
  say(name != nullptr && *name != '\0' ? name : "wayland-0");
  say("\"\n");
  _exit(kDisplayLostStatus);
}
#endif

}  // namespace

void watch_wayland_connection() {
#if defined(TW_SDL_WAYLAND)
  if (drawn_inside_windows()) SDL_AddEventWatch(on_quit, nullptr);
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

}  // namespace sdl_backend
