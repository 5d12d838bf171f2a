// A box bouncing off the edges of the screen and a sprite gliding along the bottom, drawn with
// the Tarnweave drawing library and shown through whichever presenter the program is linked
// with. Escape or closing the window ends it; the capture presenter ends it after the frames
// it was asked for (TARNWEAVE_CAPTURE_FRAMES, TARNWEAVE_CAPTURE_DIR).

#include <tarnweave/draw/framebuffer.h>
#include <tarnweave/draw/line.h>
#include <tarnweave/draw/span.h>
#include <tarnweave/draw/sprite.h>
#include <tarnweave/present/presenter.h>

#include <cstdlib>

namespace {

constexpr int32_t kBox = 40;  // the box's side; it starts at (100, 60)
constexpr uint32_t kBoxColour = 0x00FFC020;
constexpr int32_t kSide = 16;  // the sprite's side; it starts at (20, 420)

Framebuffer framebuffer;
int32_t sprite[2 + kSide * kSide];  // as sprite_size(0, 0, 15, 15) counts it

// A green frame with a red cross, drawn once and captured; its black stays transparent.
void make_sprite() {
  draw_box(framebuffer, 0, 0, kSide - 1, kSide - 1, 0x0000FF00);
  draw_line(framebuffer, 0, 0, kSide - 1, kSide - 1, 0x00FF0000);
  draw_line(framebuffer, kSide - 1, 0, 0, kSide - 1, 0x00FF0000);
  sprite_get(framebuffer, 0, 0, kSide - 1, kSide - 1, sprite);
}

}  // namespace

int main() {
  if (screen_open("Tarnweave example", kScreenWidth, kScreenHeight) == 0) return EXIT_FAILURE;
  make_sprite();
  int32_t x = 100, y = 60, dx = 4, dy = 3, sprite_x = 20;
  for (;;) {
    buffer_clear(framebuffer);
    fill_box(framebuffer, x, y, x + kBox - 1, y + kBox - 1, kBoxColour);
    sprite_put_transparent(framebuffer, sprite_x, 420, sprite);
    screen_flip(framebuffer);

    if (x + dx < 0 || x + dx + kBox > kScreenWidth) dx = -dx;
    if (y + dy < 0 || y + dy + kBox > kScreenHeight) dy = -dy;
    x += dx;
    y += dy;
    sprite_x = (sprite_x + 2) % kScreenWidth;
  }
}
