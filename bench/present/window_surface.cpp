// Frames a second of the demo's loop (the scene drawn, then shown), through either the windowed
// presenter over the SDL2 driver, or a small SDL program of its own that shows the same frame
// through SDL's window surface (SDL_GetWindowSurface, a blit, SDL_UpdateWindowSurface), with the
// hint the driver gives SDL on X11. bench/present/surface-ratios runs both in turn on Xvfb.
//   window_surface_bench presenter|sdl [--zoom 1|2] [--seconds S] [--prepared]
// --prepared draws the scene once and times the showing alone. Prints "fps N".

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "demo/scene.h"
#include "present/presenter.h"

namespace {

struct Options {
  bool sdl;
  int zoom;
  double seconds;
  bool prepared;
};

bool parse(int argc, char **argv, Options &options) {
  if (argc < 2) return false;
  options = {std::strcmp(argv[1], "sdl") == 0, 1, 3.0, false};
  if (!options.sdl && std::strcmp(argv[1], "presenter") != 0) return false;
  for (int i = 2; i < argc; ++i) {
    if (std::strcmp(argv[i], "--prepared") == 0) {
      options.prepared = true;
    } else if (std::strcmp(argv[i], "--zoom") == 0 && i + 1 < argc) {
      options.zoom = std::atoi(argv[++i]);
    } else if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc) {
      options.seconds = std::atof(argv[++i]);
    } else {
      return false;
    }
  }
  return (options.zoom == 1 || options.zoom == 2) && options.seconds > 0;
}

double now() {
  return static_cast<double>(SDL_GetPerformanceCounter()) /
         static_cast<double>(SDL_GetPerformanceFrequency());
}

SDL_Window *sdl_window;
SDL_Surface *sdl_frame;

bool sdl_open(int zoom) {
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return false;
  sdl_window = SDL_CreateWindow("window surface", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                640 * zoom, 480 * zoom, SDL_WINDOW_SHOWN);
  if (sdl_window == nullptr) return false;
  sdl_frame = SDL_CreateRGBSurfaceWithFormatFrom(framebuffer, 640, 480, 32, 640 * 4,
                                                 SDL_PIXELFORMAT_RGB888);
  if (sdl_frame == nullptr) return false;
  SDL_SetSurfaceBlendMode(sdl_frame, SDL_BLENDMODE_NONE);
  return true;
}

void sdl_show(int zoom) {
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) {
  }
  SDL_Surface *screen = SDL_GetWindowSurface(sdl_window);
  if (screen == nullptr) return;
  if (zoom == 1) {
    SDL_BlitSurface(sdl_frame, nullptr, screen, nullptr);
  } else {
    SDL_BlitScaled(sdl_frame, nullptr, screen, nullptr);
  }
  SDL_UpdateWindowSurface(sdl_window);
}

void show(const Options &options) {
  if (!options.prepared) scene_draw_frame();
  if (options.sdl) {
    sdl_show(options.zoom);
  } else {
    screen_flip(framebuffer);
  }
}

}  // namespace

int main(int argc, char **argv) {
  Options options{};
  if (!parse(argc, argv, options)) {
    std::fputs(
        "usage: window_surface_bench presenter|sdl [--zoom 1|2] [--seconds S] [--prepared]\n",
        stderr);
    return 2;
  }
  scene_init();
  scene_set_steps();
  scene_draw_frame();
  if (options.sdl ? !sdl_open(options.zoom) : screen_open(kDemoTitle, 640, 480) != 1) {
    std::fprintf(stderr, "window_surface_bench: no window: %s\n", SDL_GetError());
    return 1;
  }
  if (!options.sdl && options.zoom != 1) screen_zoom(options.zoom);
  // A warm-up, in which the window's showing and any resize arrive.
  for (const double end = now() + 0.5; now() < end;)
    show(options);
  long frames = 0;
  const double start = now();
  double elapsed = 0;
  do {
    show(options);
    ++frames;
    elapsed = now() - start;
  } while (elapsed < options.seconds);
  std::printf("fps %.1f\n", static_cast<double>(frames) / elapsed);
  if (!options.sdl) screen_close();
  return 0;
}
