/* Every drawing routine from a C program, on small views with a gap after each row: each gives
   the answer the C++ callers get, and nothing is written past a row's width. Ends with status 0
   when all do; each miss is named on stderr. */

#include <stdio.h>
#include <string.h>

#include "draw/framebuffer.h"
#include "draw/line.h"
#include "draw/pixel.h"
#include "draw/span.h"
#include "draw/sprite.h"
#include "draw/text.h"

enum { kWidth = 8, kHeight = 6, kPitch = 10 };
static const uint32_t kGap = 0x00ABCDEFu;

static int failures = 0;

static void expect(int condition, const char *what) {
  if (!condition) {
    fprintf(stderr, "from_c: %s\n", what);
    ++failures;
  }
}

/* An 8 x 6 view over 6 rows of 10, its pixels filled with `fill`, the gap with kGap. */
static PixelView view_of(uint32_t *pixels, uint32_t fill) {
  PixelView view;
  int i;
  for (i = 0; i < kHeight * kPitch; ++i)
    pixels[i] = i % kPitch < kWidth ? fill : kGap;
  view.pixels = pixels;
  view.width = kWidth;
  view.height = kHeight;
  view.pitch = kPitch;
  return view;
}

static uint32_t at(PixelView view, int x, int y) {
  return view.pixels[y * view.pitch + x];
}

/* How many of the view's pixels hold the colour; -1 when a gap pixel was touched. */
static int count(PixelView view, uint32_t colour) {
  int i, n = 0;
  for (i = 0; i < kHeight * kPitch; ++i) {
    if (i % kPitch >= kWidth && view.pixels[i] != kGap) return -1;
    if (i % kPitch < kWidth && view.pixels[i] == colour) ++n;
  }
  return n;
}

int main(void) {
  uint32_t a[kHeight * kPitch], b[kHeight * kPitch];
  int32_t sprite[2 + 4];
  PixelView view = view_of(a, 7), other;
  const PixelView empty = {NULL, 8, 8, 8};

  buffer_clear(view);
  expect(count(view, 0) == kWidth * kHeight, "buffer_clear zeroes the view, not the gap");

  view = view_of(a, 0);
  draw_pixel(view, 0, 0, 5);
  draw_pixel(view, 3, 2, 5);
  draw_pixel(view, kWidth - 1, 2, 5);
  expect(count(view, 5) == 1 && at(view, 3, 2) == 5, "draw_pixel leaves the outermost frame");

  view = view_of(a, 0);
  draw_line(view, -2, -2, 20, 20, 9);
  expect(count(view, 9) == kHeight && at(view, 5, 5) == 9, "draw_line clips the diagonal");
  draw_line_add(view, 0, 0, 7, 0, 0x00808080u);
  draw_line_add(view, 0, 0, 7, 0, 0x00808080u);
  expect(at(view, 4, 0) == 0x00FFFFFFu && count(view, 0x00FFFFFFu) == kWidth,
         "draw_line_add saturates each channel");

  view = view_of(a, 0);
  draw_hline(view, 9, 1, -3, 1);
  draw_vline(view, 2, 9, -3, 2);
  expect(count(view, 1) == kWidth - 1 && count(view, 2) == kHeight, "draw_hline and draw_vline");
  view = view_of(a, 0);
  draw_box(view, 1, 1, 4, 3, 3);
  expect(count(view, 3) == 10 && at(view, 2, 2) == 0, "draw_box is the outline");
  fill_box(view, 6, 5, 100, -100, 4);
  expect(count(view, 4) == 2 * kHeight, "fill_box clips to the view");

  view = view_of(a, 0);
  other = view_of(b, 6);
  buffer_copy(view, other);
  expect(count(view, 6) == kWidth * kHeight, "buffer_copy copies the common rectangle");

  view = view_of(a, 0);
  view.height = 3;
  a[1] = 0x00040404u; /* above the middle of row 1 */
  buffer_blur(view);
  expect(at(view, 1, 1) == 0x00010101u && at(view, 0, 1) == 0, "buffer_blur quarters a neighbour");

  view = view_of(a, 0);
  draw_pixel(view, 2, 2, 0x00102030u);
  expect(sprite_size(1, 1, 2, 2) == 6, "sprite_size counts the header");
  sprite_get(view, 1, 1, 2, 2, sprite, 6);
  expect(sprite[0] == 2 && sprite[1] == 2 && sprite[5] == 0x00102030, "sprite_get captures");
  sprite_put(view, 5, 4, sprite, 6);
  expect(at(view, 6, 5) == 0x00102030u, "sprite_put");
  sprite[2] = 0x00204060;
  sprite_put_transparent(view, 5, 4, sprite, 6);
  expect(at(view, 5, 4) == 0x00204060u, "sprite_put_transparent");
  sprite_put_blend(view, 5, 4, sprite, 6);
  expect(at(view, 5, 4) == 0x00204060u && at(view, 6, 5) == 0x00102030u,
         "sprite_put_blend averages with itself");
  sprite[2] = 0x00FFFFFF;
  sprite_put_blend(view, 0, 0, sprite, 6);
  expect(at(view, 0, 0) == 0x007F7F7Fu, "sprite_put_blend averages");
  sprite_put(view, 0, 0, NULL, 6);
  sprite_put(view, 0, 0, sprite, 5);
  expect(at(view, 0, 0) == 0x007F7F7Fu, "a null or short sprite draws nothing");

  expect(text_width("Hi") == 2 * TEXT_CELL_WIDTH && text_width(NULL) == 0, "text_width");
  expect(text_width("\xC3\xA9\xFF") == 2 * TEXT_CELL_WIDTH, "text_width of UTF-8");
  view = view_of(a, 0);
  draw_text(view, 1, -1, "I", 8);
  /* The I's bar on the cell's row 1, its stem in the middle column. */
  expect(at(view, 2, 0) == 8 && at(view, 3, 3) == 8 && at(view, 2, 3) == 0,
         "draw_text draws the glyph where asked");
  /* The top bar and the stem; the bottom bar is below the view. */
  expect(count(view, 8) == 3 + 5, "draw_text clips the cell to the view");
  draw_text(empty, 0, 0, "I", 8);
  draw_text(view, 0, 0, NULL, 9);
  expect(count(view, 9) == 0, "a null string draws nothing");

  if (failures == 0) printf("from_c: every routine answered as expected\n");
  return failures == 0 ? 0 : 1;
}
