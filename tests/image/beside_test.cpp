// The image library and capture_write_png link beside a presenter other than capture's.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "image/image.h"
#include "present/capture.h"
#include "present/presenter.h"

// Writes a 3 by 2 picture with capture_write_png, reads it back with image_load_png and compares
// the six pixels, then calls screen_flip, so that one program needs all three libraries' functions
// at once.
TEST(Beside, CaptureWritePngLinksBesideTheWindowedPresenter) {
  const std::filesystem::path file = std::filesystem::temp_directory_path() / "tw-beside.png";
  const uint32_t pixels[6] = {0x102030, 0x405060, 0x708090, 0xA0B0C0, 0xD0E0F0, 0x010203};
  ASSERT_TRUE(capture_write_png(file.string().c_str(), pixels, 3, 2));
  uint32_t read[6] = {};
  int32_t width = 0, height = 0;
  EXPECT_EQ(image_load_png(file.string().c_str(), read, 6, &width, &height), IMAGE_OK);
  EXPECT_EQ(std::vector<uint32_t>(read, read + 6), std::vector<uint32_t>(pixels, pixels + 6));
  std::filesystem::remove(file);
  // A width of zero is refused, with false as the result.
  EXPECT_FALSE(capture_write_png(file.string().c_str(), pixels, 0, 2));
  EXPECT_EQ(screen_flip(nullptr), 0);  // the windowed presenter's, never opened
}
