// A surface that the window shows whole and unscaled (an offscreen surface of the window's
// client size, a back buffer at the window's mode) keeps its pixels in the window's own surface,
// the memory SDL hands to the display: the program's conversion into it is then the only copy,
// and the blit or flip that shows it only tells SDL to update the window. The surface's own
// memory takes the pixels back before the window's memory can change or go (a resize, another
// blit over it, the window's end), so that its contents stay the program's as DirectDraw keeps
// them.

#include <cstring>

#include "platform/sdl/driver.h"

namespace sdl_driver {
namespace {

using stand_in::Surface;

// One surface at a time: a program shows one picture in its window.
struct Shown {
  Surface *surface;
  SDL_Window *window;
  SDL_Surface *screen;  // the window's surface when it was taken
  int window_width, window_height;
};
Shown shown;

SDL_Surface *own_memory(const Surface &surface) {
  return static_cast<SDL_Surface *>(surface.native);
}

void copy_rows(uint8_t *to, int to_pitch, const uint8_t *from, int from_pitch, int row, int rows) {
  for (int y = 0; y < rows; ++y)
    std::memcpy(to + static_cast<intptr_t>(y) * to_pitch,
                from + static_cast<intptr_t>(y) * from_pitch, static_cast<size_t>(row));
}

int row_bytes(const SDL_Surface *memory) {
  return memory->w * memory->format->BytesPerPixel;
}

// A resize gives the window a new surface on its next use, and the old one's memory goes then:
// SDL says so while the old one is still there.
int on_event(void *, SDL_Event *event) {
  if (shown.surface != nullptr && event->type == SDL_WINDOWEVENT &&
      event->window.event == SDL_WINDOWEVENT_SIZE_CHANGED &&
      event->window.windowID == SDL_GetWindowID(shown.window)) {
    shown_give_back(shown.window);
  }
  return 0;
}

}  // namespace

void shown_give_back(SDL_Window *window) {
  if (shown.surface == nullptr || (window != nullptr && window != shown.window)) return;
  Surface &surface = *shown.surface;
  SDL_Surface *own = own_memory(surface);
  copy_rows(static_cast<uint8_t *>(own->pixels), own->pitch, surface.memory, surface.pitch,
            row_bytes(own), own->h);
  surface.memory = static_cast<uint8_t *>(own->pixels);
  surface.pitch = own->pitch;
  shown = Shown{};
}

SDL_Surface *window_surface(SDL_Window *window) {
  if (window == nullptr) return nullptr;
  if (shown.surface != nullptr && shown.window == window) {
    int width = 0, height = 0;
    SDL_GetWindowSize(window, &width, &height);
    if (width != shown.window_width || height != shown.window_height) shown_give_back(window);
  }
  return SDL_GetWindowSurface(window);
}

void shown_take(Surface &surface, SDL_Window *window) {
  static bool watching = false;
  SDL_Surface *own = own_memory(surface);
  if (shown.surface != nullptr || surface.locked || surface.primary() || own == nullptr ||
      window == nullptr) {
    return;
  }
  SDL_Surface *screen = window_surface(window);
  if (screen == nullptr || screen->w != own->w || screen->h != own->h ||
      screen->format->format != own->format->format) {
    return;
  }
  if (!watching) {
    watching = true;
    SDL_AddEventWatch(on_event, nullptr);
  }
  copy_rows(static_cast<uint8_t *>(screen->pixels), screen->pitch, surface.memory, surface.pitch,
            row_bytes(own), own->h);
  shown = Shown{&surface, window, screen, 0, 0};
  SDL_GetWindowSize(window, &shown.window_width, &shown.window_height);
  surface.memory = static_cast<uint8_t *>(screen->pixels);
  surface.pitch = screen->pitch;
}

bool shown_in(const Surface &surface, SDL_Window *window) {
  return shown.surface == &surface && shown.window == window &&
         window_surface(window) == shown.screen;
}

void shown_forget(const Surface &surface) {
  if (shown.surface == &surface) shown = Shown{};
}

}  // namespace sdl_driver
