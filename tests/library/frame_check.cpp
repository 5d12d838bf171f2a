// frame-check FILE CHECK...: checks a 640 x 480 frame written by the capture presenter.
//   box X Y W H RRGGBB   the rectangle holds exactly that colour and the pixels around it are black
//   pixel X Y RRGGBB     the pixel holds that colour
// Prints one line per check that fails and ends with status 1 when any did.

#include <png.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr int32_t kWidth = 640, kHeight = 480;

std::vector<uint32_t> pixels;
int failures = 0;

uint32_t at(int32_t x, int32_t y) {
  return pixels[static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)];
}

void expect(int32_t x, int32_t y, uint32_t colour, const char *what) {
  if (x < 0 || x >= kWidth || y < 0 || y >= kHeight) return;
  if (at(x, y) == colour) return;
  // A wrong box would fill the log; the first few pixels say enough.
  if (++failures > 8) return;
  std::printf("%s: pixel (%d, %d) is %06X, not %06X\n", what, x, y, at(x, y), colour);
}

int32_t number(const char *text) {
  return static_cast<int32_t>(std::strtol(text, nullptr, 10));
}

uint32_t colour(const char *text) {
  return static_cast<uint32_t>(std::strtoul(text, nullptr, 16));
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 2) return 2;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, argv[1]) || image.width != kWidth ||
      image.height != kHeight) {
    std::printf("%s: not a readable %d x %d PNG file\n", argv[1], kWidth, kHeight);
    return 1;
  }
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return 1;
  for (size_t i = 0; i < rgb.size(); i += 3)
    pixels.push_back(uint32_t{rgb[i]} << 16 | uint32_t{rgb[i + 1]} << 8 | rgb[i + 2]);

  for (int i = 2; i < argc;) {
    if (std::strcmp(argv[i], "box") == 0 && i + 5 < argc) {
      const int32_t x = number(argv[i + 1]), y = number(argv[i + 2]);
      const int32_t w = number(argv[i + 3]), h = number(argv[i + 4]);
      const uint32_t c = colour(argv[i + 5]);
      for (int32_t v = y - 1; v <= y + h; ++v) {
        for (int32_t u = x - 1; u <= x + w; ++u) {
          const bool inside = u >= x && u < x + w && v >= y && v < y + h;
          expect(u, v, inside ? c : 0, inside ? "box" : "around the box");
        }
      }
      i += 6;
    } else if (std::strcmp(argv[i], "pixel") == 0 && i + 3 < argc) {
      expect(number(argv[i + 1]), number(argv[i + 2]), colour(argv[i + 3]), "pixel");
      i += 4;
    } else {
      std::printf("frame-check: bad check at %s\n", argv[i]);
      return 2;
    }
  }
  return failures == 0 ? 0 : 1;
}
