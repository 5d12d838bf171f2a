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

class PngStored : public testing::TestWithParam<Size> {};

TEST_P(PngStored, ReadsBackAsWrittenThroughLibpng) {
  const Size size = GetParam();
  const std::vector<uint8_t> rgb = pattern(size);
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() /
      ("png-stored-" + std::to_string(size.width) + "x" + std::to_string(size.height) + ".png");
  std::FILE *file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  EXPECT_TRUE(png_write_stored(file, pixels_of(rgb).data(), size.width, size.height, size.width));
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

// One pixel; an odd width; exactly one and two full stored blocks (28 x 771 is 65535 bytes of
// rows); a demo frame, which takes 15 blocks with a short last one.
INSTANTIATE_TEST_SUITE_P(Sizes, PngStored,
                         testing::Values(Size{1, 1}, Size{3, 2}, Size{28, 771}, Size{28, 1542},
                                         Size{640, 480}));

TEST(PngStoredFailure, AFailedWriteIsReported) {
  std::FILE *file = std::fopen("/dev/full", "wb");
  ASSERT_NE(file, nullptr);
  const std::vector<uint8_t> rgb = pattern({64, 64});
  EXPECT_FALSE(png_write_stored(file, pixels_of(rgb).data(), 64, 64, 64));
  std::fclose(file);
}

}  // namespace
