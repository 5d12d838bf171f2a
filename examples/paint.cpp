// A small paint program on the Tarnweave library: the left button draws with the additive line in
// the chosen colour, so that strokes over strokes grow brighter; the keys 1 to 8 choose the
// colour, C or Backspace clears the picture. Escape and closing the window are the program's
// own: either saves the picture as a PNG file (the first argument, else "paint.png") and returns
// from main, with status 0 once the file is written. The capture presenter, which presses
// nothing, asks for the close after its last frame: the saved picture is then a blank one.

#include <tarnweave/draw/framebuffer.h>
#include <tarnweave/draw/line.h>
#include <tarnweave/draw/span.h>
#include <tarnweave/image/image.h>
#include <tarnweave/present/input.h>
#include <tarnweave/present/presenter.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr uint32_t kPalette[] = {0x00FFFFFF, 0x00FF2020, 0x0020FF20, 0x002020FF,
                                 0x00FFFF20, 0x00FF20FF, 0x0020FFFF, 0x00404040};
constexpr int32_t kSwatch = 12;  // the chosen colour, shown in the top left corner

Framebuffer picture;  // what is saved
Framebuffer shown;    // the picture and the swatch over it

bool save(const char *path) {
  const int32_t status = image_save_png(path, pixel_view(picture));
  if (status != IMAGE_OK) {
    std::fprintf(stderr, "paint: cannot write %s: %s\n", path, image_error_text(status));
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char **argv) {
  const char *path = argc > 1 ? argv[1] : "paint.png";
  // Escape and the close are ours; so is the right button.
  screen_set_close_reported(1);
  screen_set_menu_button(0);
  if (screen_open("Tarnweave paint", kScreenWidth, kScreenHeight) == 0) return EXIT_FAILURE;
  uint32_t colour = kPalette[0];
  int32_t last_x = 0, last_y = 0;
  while (screen_close_requested() == 0 && screen_key_pressed(SCREEN_KEY_ESCAPE) == 0) {
    int32_t x = 0, y = 0;
    screen_mouse(&x, &y);
    if (screen_button_pressed(SCREEN_BUTTON_LEFT)) {
      // A click is a dot: the line from the point to itself.
      last_x = x;
      last_y = y;
    }
    if (screen_button_held(SCREEN_BUTTON_LEFT) || screen_button_released(SCREEN_BUTTON_LEFT)) {
      draw_line_add(picture, last_x, last_y, x, y, colour);
    }
    last_x = x;
    last_y = y;
    for (int32_t key = 0; key < 8; ++key) {
      if (screen_key_pressed('1' + key)) colour = kPalette[key];
    }
    if (screen_key_pressed('C') || screen_key_pressed(SCREEN_KEY_BACKSPACE)) buffer_clear(picture);

    std::memcpy(shown, picture, sizeof shown);
    fill_box(shown, 0, 0, kSwatch - 1, kSwatch - 1, colour);
    screen_flip(shown);
  }
  screen_close();
  return save(path) ? EXIT_SUCCESS : EXIT_FAILURE;
}
