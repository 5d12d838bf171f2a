// The drawing library from the installed package alone, on a 320 x 200 std::vector.
#include <cstdio>
#include <vector>

#include <tarnweave/draw/line.h>
#include <tarnweave/draw/span.h>
#include <tarnweave/version.h>

// Draws a box and a doubled line into a plain vector, then reads back three pixels to choose the
// exit status.
int main() {
  std::vector<uint32_t> pixels(320 * 200);
  const PixelView view = pixel_view(pixels, 320, 200);
  fill_box(view, 10, 10, 19, 19, 0x00FF0000u);
  // Both passes cover one row: 0x80 + 0x80 must stop at 0xFF, not carry into green.
  draw_line_add(view, 0, 199, 319, 199, 0x00000080u);
  draw_line_add(view, 319, 199, 0, 199, 0x00000080u);
  const bool ok = pixels[15 * 320 + 15] == 0x00FF0000u && pixels[199 * 320 + 7] == 0x000000FFu &&
                  pixels[20 * 320 + 20] == 0;
  std::printf("Tarnweave %s: %s\n", TARNWEAVE_VERSION, ok ? "drawn" : "wrong pixels");
  return ok ? 0 : 1;
}
