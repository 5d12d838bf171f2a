// The PNG writer of our own, read back through libpng, which checks every chunk's CRC-32 and
// zlib's Adler-32 of the image data.

#include "image/png_file.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

struct Size {
  uint32_t width, height;
};

std::vector<uint8_t> pattern(Size size) {
  std::vector<uint8_t> rgb(size_t{size.width} * size.height * 3);
  for (size_t i = 0; i < rgb.size(); ++i)
    rgb[i] = static_cast<uint8_t>(i * 7 + i / 3);
  return rgb;
}

// The same bytes as pixels 0x00RRGGBB.
std::vector<uint32_t> pixels_of(const std::vector<uint8_t> &rgb) {
  std::vector<uint32_t> pixels(rgb.size() / 3);
  for (size_t i = 0; i < pixels.size(); ++i)
    pixels[i] = (uint32_t{rgb[3 * i]} << 16) | (uint32_t{rgb[3 * i + 1]} << 8) | rgb[3 * i + 2];
  return pixels;
}

class PngWrite : public testing::TestWithParam<Size> {};

TEST_P(PngWrite, ReadsBackAsWrittenThroughLibpng) {
  const Size size = GetParam();
  const std::vector<uint8_t> rgb = pattern(size);
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() /
      ("png-write-" + std::to_string(size.width) + "x" + std::to_string(size.height) + ".png");
  std::FILE *file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  EXPECT_TRUE(png_write_rgb(file, pixels_of(rgb).data(), size.width, size.height, size.width));
  ASSERT_EQ(std::fclose(file), 0);

  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str())) << image.message;
  EXPECT_EQ(image.width, size.width);
  EXPECT_EQ(image.height, size.height);
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> read(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, read.data(), 0, nullptr)) << image.message;
  EXPECT_TRUE(read == rgb);
  std::filesystem::remove(path);
}

// One pixel; an odd width; rows around the encoder's buffer of 96 KiB (28 x 1542); a demo
// frame, whose data takes more than one IDAT chunk; rows wider than the 32 KiB a match reaches
// back.
INSTANTIATE_TEST_SUITE_P(Sizes, PngWrite,
                         testing::Values(Size{1, 1}, Size{3, 2}, Size{28, 771}, Size{28, 1542},
                                         Size{640, 480}, Size{11000, 3}));

TEST(PngWriteFailure, AFailedWriteIsReported) {
  std::FILE *file = std::fopen("/dev/full", "wb");
  ASSERT_NE(file, nullptr);
  // Noise, which does not compress: more than the stream's buffer is written during the call.
  std::vector<uint32_t> noise(128 * 128);
  uint32_t state = 1;
  for (uint32_t &pixel : noise) {
    state = state * 1664525u + 1013904223u;
    pixel = state >> 8;
  }
  EXPECT_FALSE(png_write_rgb(file, noise.data(), 128, 128, 128));
  std::fclose(file);
}

}  // namespace
