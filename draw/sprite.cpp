#include "draw/sprite.h"

#include <cstddef>
#include <limits>
#include <utility>

#include "draw/clip.h"
#include "draw/surface.h"

namespace {

constexpr int64_t kHeader = 2;

// The C forms' array and count; a null array holds nothing whatever its count says.
template <class Element>
std::span<Element> elements(Element *sprite, size_t count) {
  return sprite == nullptr ? std::span<Element>() : std::span<Element>(sprite, count);
}

// Which part of a sprite lands where. All arithmetic is in 64 bits: with int32 positions and
// header fields, sums such as y + ch and products such as w * h would overflow 32 bits.
struct SpriteClip {
  const int32_t *source;  // first visible sprite pixel
  int64_t stride;         // the full sprite width: cut columns are skipped, not compacted
  uint32_t *target;       // where that pixel lands
  int64_t width;
  int64_t height;
};

template <class Surface>
bool clip_sprite(const Surface &surface, int64_t x, int64_t y, std::span<const int32_t> sprite,
                 SpriteClip &clip) {
  if (!surface_usable(surface)) return false;
  if (sprite.size() < kHeader) return false;
  const int64_t w = sprite[0];
  const int64_t h = sprite[1];
  if (w <= 0 || h <= 0) return false;
  if (static_cast<uint64_t>(w * h + kHeader) > sprite.size()) return false;
  if (x > surface.width - 1 || y > surface.height - 1) return false;

  int64_t cw = w;
  int64_t ch = h;
  int64_t r0 = 0;
  int64_t c0 = 0;
  if (y < 0) {
    r0 = -y;
    ch -= r0;
    if (ch <= 0) return false;
    y = 0;
  }
  if (y + ch > surface.height) ch = surface.height - y;
  if (x < 0) {
    c0 = -x;
    cw -= c0;
    if (cw <= 0) return false;
    x = 0;
  }
  if (x + cw > surface.width) cw = surface.width - x;

  clip.source = sprite.data() + kHeader + r0 * w + c0;
  clip.stride = w;
  clip.target = surface_at(surface, static_cast<int32_t>(x), static_cast<int32_t>(y));
  clip.width = cw;
  clip.height = ch;
  return true;
}

// One clipping, then plain loops: the rows are addressed by index so that no pointer is ever
// formed past the last row of the sprite.
template <class Surface, class Write>
void put(const Surface &surface, int32_t x, int32_t y, std::span<const int32_t> sprite,
         Write write) {
  SpriteClip clip;
  if (!clip_sprite(surface, x, y, sprite, clip)) return;
  for (int64_t j = 0; j < clip.height; ++j) {
    const int32_t *source = clip.source + j * clip.stride;
    uint32_t *target = clip.target + j * surface.pitch;
    for (int64_t i = 0; i < clip.width; ++i)
      write(target[i], static_cast<uint32_t>(source[i]));
  }
}

}  // namespace

int32_t sprite_size(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
  // Each extent is at most 2^32, so their product could leave even 64 bits; an extent beyond
  // INT32_MAX already saturates the count.
  const int64_t width = static_cast<int64_t>(x2) - x1 + 1;
  const int64_t height = static_cast<int64_t>(y2) - y1 + 1;
  if (width > kMax || height > kMax) return static_cast<int32_t>(kMax);
  const int64_t count = width * height + kHeader;
  return static_cast<int32_t>(count > kMax ? kMax : count);
}

namespace {

template <class Surface>
void get(const Surface &surface, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
         std::span<int32_t> sprite) {
  if (!surface_usable(surface)) return;
  if (!clip_span(x1, x2, surface.width)) return;
  if (!clip_span(y1, y2, surface.height)) return;
  const int32_t w = x2 - x1 + 1;
  const int32_t h = y2 - y1 + 1;
  if (static_cast<size_t>(w) * static_cast<size_t>(h) + kHeader > sprite.size()) return;
  sprite[0] = w;
  sprite[1] = h;
  int32_t *target = sprite.data() + kHeader;
  const uint32_t *row = surface_at(surface, x1, y1);
  for (int32_t j = 0; j < h; ++j, row += surface.pitch, target += w) {
    for (int32_t i = 0; i < w; ++i)
      target[i] = static_cast<int32_t>(row[i]);
  }
}

// Lambdas, each of its own type, so that every put is compiled with its store inline.
constexpr auto store = [](uint32_t &pixel, uint32_t source) { pixel = source; };
constexpr auto store_opaque = [](uint32_t &pixel, uint32_t source) {
  if (source != 0) pixel = source;
};
constexpr auto store_blend = [](uint32_t &pixel, uint32_t source) {
  if (source == 0) return;
  // Unsigned channels: the same values as the signed split for any pixel with a zero top
  // byte, and no overflow for one without.
  const uint32_t red = ((source >> 16) + (pixel >> 16)) >> 1;
  const uint32_t green = (((source >> 8) & 0xFFu) + ((pixel >> 8) & 0xFFu)) >> 1;
  const uint32_t blue = ((source & 0xFFu) + (pixel & 0xFFu)) >> 1;
  pixel = (red << 16) | (green << 8) | blue;
};

}  // namespace

void sprite_get(const Framebuffer &framebuffer, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                std::span<int32_t> sprite) {
  get(surface_of(framebuffer), x1, y1, x2, y2, sprite);
}
void sprite_get(PixelView view, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t *sprite,
                size_t count) {
  get(view, x1, y1, x2, y2, elements(sprite, count));
}

void sprite_put(Framebuffer &framebuffer, int32_t x, int32_t y, std::span<const int32_t> sprite) {
  put(surface_of(framebuffer), x, y, sprite, store);
}
void sprite_put(PixelView view, int32_t x, int32_t y, const int32_t *sprite, size_t count) {
  put(view, x, y, elements(sprite, count), store);
}

void sprite_put_transparent(Framebuffer &framebuffer, int32_t x, int32_t y,
                            std::span<const int32_t> sprite) {
  put(surface_of(framebuffer), x, y, sprite, store_opaque);
}
void sprite_put_transparent(PixelView view, int32_t x, int32_t y, const int32_t *sprite,
                            size_t count) {
  put(view, x, y, elements(sprite, count), store_opaque);
}

void sprite_put_blend(Framebuffer &framebuffer, int32_t x, int32_t y,
                      std::span<const int32_t> sprite) {
  put(surface_of(framebuffer), x, y, sprite, store_blend);
}
void sprite_put_blend(PixelView view, int32_t x, int32_t y, const int32_t *sprite, size_t count) {
  put(view, x, y, elements(sprite, count), store_blend);
}
