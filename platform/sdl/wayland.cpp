// What the SDL2 driver does differently on Wayland, where a program neither places its windows
// nor keeps a pop-up of its own over them.

#include <cstring>

#include "platform/sdl/backend.h"

namespace sdl_backend {

bool drawn_inside_windows() {
  const char *driver = SDL_GetCurrentVideoDriver();
  return driver != nullptr && std::strcmp(driver, "wayland") == 0;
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
