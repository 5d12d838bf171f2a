#pragma once

// SDL2's usual way of showing a software framebuffer, for comparison: a streaming texture
// updated, copied (scaled) onto the window and presented, once a frame.

#include <SDL.h>

#include <cstdint>

struct StreamingWindow {
  SDL_Window *window;
  SDL_Renderer *renderer;
  SDL_Texture *texture;
};

// A window of zoom x 640 by zoom x 480 showing 640 x 480 frames; false when SDL cannot make one.
bool streaming_open(StreamingWindow &stream, int zoom);
void streaming_show(StreamingWindow &stream, const uint32_t *pixels);
void streaming_close(StreamingWindow &stream);
