// The installed headers from C: the plain functions and the drawing library are declared for C
// and link from the static libraries. Ends with status 0 when every answer is the one C++
// callers get.

#include <stdio.h>
#include <string.h>
#include <tarnweave/draw/line.h>
#include <tarnweave/draw/pixel.h>
#include <tarnweave/draw/span.h>
#include <tarnweave/draw/sprite.h>
#include <tarnweave/draw/text.h>
#include <tarnweave/present/capture.h>
#include <tarnweave/present/convert.h>
#include <tarnweave/present/input.h>
#include <tarnweave/present/presenter.h>
#include <tarnweave/version.h>

static int failures = 0;

static void expect(int condition, const char *what) {
  if (!condition) {
    fprintf(stderr, "plain.c: %s\n", what);
    ++failures;
  }
}

int main(void) {
  const PixelFormat rgb565 = {16, 0xF800, 0x07E0, 0x001F};
  const PixelFormat grey15 = {15, 0x7C00, 0x03E0, 0x001F};
  expect(converter_select(rgb565) == convert_rgb565, "5-6-5 selects convert_rgb565");
  expect(converter_select(grey15) == NULL, "a bit count of 15 selects nothing");

  const uint32_t pixel = 0x00123456;
  uint8_t row[4] = {0, 0, 0xEE, 0xEE};
  convert_rgb565(&pixel, row, 1);
  expect(row[0] == 0xAA && row[1] == 0x11 && row[2] == 0xEE, "0x00123456 as 5-6-5 is 0x11AA");

  expect(sprite_size(0, 0, 15, 15) == 2 + 16 * 16, "a 16 x 16 sprite takes 258 elements");
  expect(sprite_size(INT32_MIN, 0, INT32_MAX, 0) == INT32_MAX, "a huge sprite saturates");

  // The drawing library on a view of the program's own pixels.
  uint32_t pixels[12 * 10];
  const PixelView view = {pixels, 12, 10, 12};
  buffer_clear(view);
  fill_box(view, 0, 0, 11, 0, 0x00FF0000u);
  draw_line_add(view, 0, 0, 11, 0, 0x0000FF00u);
  draw_text(view, 0, 0, "T\xC3\xA9", 0x000000FFu);  // T, e acute
  expect(pixels[5] == 0x00FFFF00u && pixels[12 + 2] == 0x000000FFu,
         "a box, a line and the T's bar below them");
  expect(text_width("T\xC3\xA9") == 2 * TEXT_CELL_WIDTH, "two cells");
  const int32_t dot[3] = {1, 1, 0x00123456};
  sprite_put(view, 11, 9, dot, 3);
  draw_pixel(view, 1, 8, 0x00ABCDEFu);
  expect(pixels[119] == 0x00123456u && pixels[8 * 12 + 1] == 0x00ABCDEFu, "a sprite and a pixel");

  uint32_t first = 0, last = 0;
  expect(capture_parse_frames("2-5", &first, &last) && first == 2 && last == 5, "frames 2-5");
  expect(!capture_parse_frames("5-2", &first, &last) && first == 2, "frames 5-2 are refused");

  // The presenter contract links as C functions.
  int32_t (*open)(const char *, int32_t, int32_t) = screen_open;
  int32_t (*flip)(const uint32_t *) = screen_flip;
  void (*close)(void) = screen_close;
  expect(open != NULL && flip != NULL && close != NULL, "the presenter links");

  // So does the input, answering nothing before the open, whatever it is asked.
  int32_t x = -1, y = -1;
  screen_mouse(&x, &y);
  screen_mouse(NULL, NULL);
  expect(x == 0 && y == 0, "the pointer is at (0, 0) before the open");
  expect(screen_key_held('A') == 0 && screen_key_pressed(SCREEN_KEY_F12) == 0 &&
             screen_key_released(-1) == 0 && screen_button_held(SCREEN_BUTTON_MIDDLE) == 0 &&
             screen_key_repeated(SCREEN_KEY_OEM_102) == 0,
         "nothing is held, pressed, released or repeated before the open");
  expect(screen_text()[0] == '\0' && screen_wheel() == 0, "nothing typed or turned");
  screen_set_close_reported(1);
  expect(screen_close_requested() == 0, "no close asked for yet");

  // The version macros agree with each other and with the package that was found.
  char version[32];
  snprintf(version, sizeof version, "%d.%d.%d", TARNWEAVE_VERSION_MAJOR, TARNWEAVE_VERSION_MINOR,
           TARNWEAVE_VERSION_PATCH);
  expect(strcmp(version, TARNWEAVE_VERSION) == 0, "TARNWEAVE_VERSION is major.minor.patch");
#ifdef TW_EXPECTED_VERSION
  expect(strcmp(TARNWEAVE_VERSION, TW_EXPECTED_VERSION) == 0,
         "TARNWEAVE_VERSION is the package's version");
#endif
  return failures == 0 ? 0 : 1;
}
