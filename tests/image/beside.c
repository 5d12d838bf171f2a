/* The image library from C, linked beside the windowed presenter: a picture saved through
   image_save_png_pixels, one through image_save_png from a view and one through
   capture_write_png, all read back. Argument: a
   directory to write in. */
#include <stdio.h>
#include <string.h>

#include <tarnweave/image/image.h>
#include <tarnweave/present/capture.h>
#include <tarnweave/present/presenter.h>

static int check(const char *path, const uint32_t *want) {
  uint32_t got[6] = {0};
  int32_t width = 0, height = 0;
  int32_t status = image_png_size(path, &width, &height);
  if (status == IMAGE_OK) status = image_load_png(path, got, 6, &width, &height);
  if (status != IMAGE_OK || width != 3 || height != 2 || memcmp(got, want, sizeof got) != 0) {
    fprintf(stderr, "%s: %s, %dx%d\n", path, image_error_text(status), (int)width, (int)height);
    return 1;
  }
  return 0;
}

int main(int argc, char **argv) {
  static const uint32_t pixels[6] = {0x102030, 0x405060, 0x708090, 0xA0B0C0, 0xD0E0F0, 0x010203};
  uint32_t viewed_pixels[6];
  char saved[4096], viewed[4096], captured[4096];
  if (argc != 2) return 2;
  snprintf(saved, sizeof saved, "%s/saved.png", argv[1]);
  snprintf(viewed, sizeof viewed, "%s/viewed.png", argv[1]);
  snprintf(captured, sizeof captured, "%s/captured.png", argv[1]);
  if (image_save_png_pixels(saved, pixels, 3, 2, 3) != IMAGE_OK) return 1;
  memcpy(viewed_pixels, pixels, sizeof viewed_pixels);
  const PixelView view = {viewed_pixels, 3, 2, 3};
  if (image_save_png(viewed, view) != IMAGE_OK) return 1;
  if (!capture_write_png(captured, pixels, 3, 2)) return 1;
  if (check(saved, pixels) != 0 || check(viewed, pixels) != 0 || check(captured, pixels) != 0)
    return 1;
  /* The windowed presenter's own: a flip before screen_open does nothing. */
  return screen_flip(NULL) == 0 ? 0 : 1;
}
