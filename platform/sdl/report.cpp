// SDL's reason for a refusal of the display, in the core's one line.

#include "platform/core/report.h"
#include "platform/sdl/driver.h"

namespace sdl_driver {

void report_refusal(const char *what) {
  if (stand_in::refusal_reported()) return;
  end_if_wayland_lost();
  const char *driver = SDL_GetCurrentVideoDriver();
  const char *why = SDL_GetError();
  stand_in::report_refusal("%s on the %s display: %s", what, driver != nullptr ? driver : "(no)",
                           *why != '\0' ? why : "SDL gives no reason");
}

}  // namespace sdl_driver
