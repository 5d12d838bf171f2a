/*
 * Makes a window, a renderer on it and a texture from that renderer, sends each frame through the
 * texture to the window, and releases whatever was made in reverse order.
 */
#include "bench/present/streaming.h"

bool streaming_open(StreamingWindow &stream, int zoom) {
  // Nulls come first so that, after a failure at any step, streaming_close can tell what was never
  // made.
  stream = {nullptr, nullptr, nullptr};
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  stream.window = SDL_CreateWindow("streaming", 0, 0, 640 * zoom, 480 * zoom, SDL_WINDOW_SHOWN);
  if (stream.window == nullptr) return false;
  stream.renderer = SDL_CreateRenderer(stream.window, -1, 0);
  if (stream.renderer == nullptr) return false;
  stream.texture = SDL_CreateTexture(stream.renderer, SDL_PIXELFORMAT_RGB888,
                                     SDL_TEXTUREACCESS_STREAMING, 640, 480);
  return stream.texture != nullptr;
}

void streaming_show(StreamingWindow &stream, const uint32_t *pixels) {
  // The pitch is in bytes: 640 pixels of 4 bytes make 2560 a row.
  SDL_UpdateTexture(stream.texture, nullptr, pixels, 640 * 4);
  SDL_RenderCopy(stream.renderer, stream.texture, nullptr, nullptr);
  SDL_RenderPresent(stream.renderer);
  SDL_PumpEvents();
}

void streaming_close(StreamingWindow &stream) {
  if (stream.texture != nullptr) SDL_DestroyTexture(stream.texture);
  if (stream.renderer != nullptr) SDL_DestroyRenderer(stream.renderer);
  if (stream.window != nullptr) SDL_DestroyWindow(stream.window);
  stream = {nullptr, nullptr, nullptr};
}
