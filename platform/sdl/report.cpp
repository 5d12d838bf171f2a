// The one line a user sees when the display refuses what the program needs of it.

#include <cerrno>
#include <cstdio>

#include "platform/sdl/driver.h"

namespace sdl_driver {

void report_refusal(const char *what) {
  // The presenters try again in other ways (a chain of one buffer after two): one line is
  // enough, and it is the first refusal that says why.
  static bool reported = false;
  if (reported) return;
  reported = true;
  end_if_wayland_lost();
  const char *driver = SDL_GetCurrentVideoDriver();
  const char *why = SDL_GetError();
  std::fprintf(stderr, "%s: %s on the %s display: %s\n", program_invocation_short_name, what,
               driver != nullptr ? driver : "(no)", *why != '\0' ? why : "SDL gives no reason");
}

}  // namespace sdl_driver
