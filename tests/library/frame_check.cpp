// frame-check FILE CHECK...: checks a frame written by the capture presenter.
//   size W H             the frame is W x H pixels
//   box X Y W H RRGGBB   the rectangle holds exactly that colour and the pixels around it are black
//   some X Y W H RRGGBB  at least one pixel of the rectangle holds that colour
//   pixel X Y RRGGBB     the pixel holds that colour
//   image X Y PNG        the rectangle at (X, Y) holds exactly the pixels of that PNG file
// Prints one line per check that fails and ends with status 1 when any did.

#include <png.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

int32_t frame_width = 0, frame_height = 0;

std::vector<uint32_t> pixels;
int failures = 0;

uint32_t at(int32_t x, int32_t y) {
  return pixels[static_cast<size_t>(y) * static_cast<size_t>(frame_width) + static_cast<size_t>(x)];
}

void expect(int32_t x, int32_t y, uint32_t colour, const char *what) {
  if (x < 0 || x >= frame_width || y < 0 || y >= frame_height) return;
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

// Reads a PNG file as 0x00RRGGBB pixels through libpng, not the library under test.
bool read_png(const char *path, std::vector<uint32_t> &out, int32_t &width, int32_t &height) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path)) {
    std::printf("%s: not a readable PNG file\n", path);
    return false;
  }
  width = static_cast<int32_t>(image.width);
  height = static_cast<int32_t>(image.height);
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return false;
  out.clear();
  for (size_t i = 0; i < rgb.size(); i += 3)
    out.push_back(uint32_t{rgb[i]} << 16 | uint32_t{rgb[i + 1]} << 8 | rgb[i + 2]);
  return true;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 2) return 2;
  if (!read_png(argv[1], pixels, frame_width, frame_height)) return 1;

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
    } else if (std::strcmp(argv[i], "size") == 0 && i + 2 < argc) {
      if (frame_width != number(argv[i + 1]) || frame_height != number(argv[i + 2])) {
        std::printf("size: %d x %d, not %s x %s\n", frame_width, frame_height, argv[i + 1],
                    argv[i + 2]);
        ++failures;
      }
      i += 3;
    } else if (std::strcmp(argv[i], "some") == 0 && i + 5 < argc) {
      const int32_t x = number(argv[i + 1]), y = number(argv[i + 2]);
      const int32_t w = number(argv[i + 3]), h = number(argv[i + 4]);
      const uint32_t c = colour(argv[i + 5]);
      bool found = false;
      for (int32_t v = y; v < y + h && v < frame_height && !found; ++v) {
        for (int32_t u = x; u < x + w && u < frame_width && !found; ++u) {
          found = u >= 0 && v >= 0 && at(u, v) == c;
        }
      }
      if (!found) {
        std::printf("some: no pixel of %06X in %d x %d at (%d, %d)\n", c, w, h, x, y);
        ++failures;
      }
      i += 6;
    } else if (std::strcmp(argv[i], "image") == 0 && i + 3 < argc) {
      const int32_t x = number(argv[i + 1]), y = number(argv[i + 2]);
      std::vector<uint32_t> wanted;
      int32_t w = 0, h = 0;
      if (!read_png(argv[i + 3], wanted, w, h)) return 1;
      if (x < 0 || y < 0 || x + w > frame_width || y + h > frame_height) {
        std::printf("image: %s does not fit at (%d, %d)\n", argv[i + 3], x, y);
        ++failures;
      }
      for (int32_t v = 0; v < h; ++v) {
        for (int32_t u = 0; u < w; ++u)
          expect(x + u, y + v, wanted[static_cast<size_t>(v * w + u)], "image");
      }
      i += 4;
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
