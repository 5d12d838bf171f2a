// Files on disk: a loaded PNG saved again gives the same pixels, saving any view, and the
// errors of opening, reading and writing.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "image/image.h"
#include "png_builder.h"

namespace {

using namespace png_builder;
namespace fs = std::filesystem;

class Files : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("tw-image-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
            testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string path(const char *name) const { return (dir_ / name).string(); }
  void write(const std::string &name, const Bytes &bytes) const {
    std::ofstream(name, std::ios::binary)
        .write(reinterpret_cast<const char *>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }
  std::vector<std::string> names() const {
    std::vector<std::string> all;
    for (const auto &entry : fs::directory_iterator(dir_))
      all.push_back(entry.path().filename().string());
    return all;
  }
  fs::path dir_;
};

std::vector<uint32_t> load(const std::string &file, int32_t &width, int32_t &height) {
  EXPECT_EQ(image_png_size(file.c_str(), &width, &height), IMAGE_OK);
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
  EXPECT_EQ(image_load_png(file.c_str(), pixels.data(), pixels.size(), &width, &height), IMAGE_OK);
  return pixels;
}

// An interlaced RGBA image of 16 bits, alpha and all, saved as 8-bit RGB and read again: the
// pixels are the ones first loaded. Also larger than the reader's buffer, so that a file is read
// in pieces.
TEST_F(Files, ALoadedImageSavedAgainGivesTheSamePixels) {
  const Format format{97, 61, 16, 6, true};
  const Bytes raw = rows(
      format,
      [](uint32_t x, uint32_t y, int c) {
        return c == 3 ? (x % 3 == 0 ? 0xFFFFu : (x * 997u + y * 31u) & 0xFFFF)
                      : (x * 4099u + y * 257u + uint32_t(c) * 12345u) & 0xFFFF;
      },
      [](uint32_t row) { return int(row * 3 % 5); });
  write(path("first.png"), file(format, zlib(raw, Blocks::Stored, 60000)));
  int32_t width = 0, height = 0;
  const std::vector<uint32_t> first = load(path("first.png"), width, height);
  ASSERT_EQ(width, 97);
  ASSERT_EQ(height, 61);

  std::vector<uint32_t> copy = first;
  ASSERT_EQ(image_save_png(path("again.png").c_str(), pixel_view(copy, 97, 61)), IMAGE_OK);
  int32_t width2 = 0, height2 = 0;
  EXPECT_EQ(load(path("again.png"), width2, height2), first);
  EXPECT_EQ(width2, 97);
  EXPECT_EQ(height2, 61);
  EXPECT_EQ(names().size(), 2u);  // no temporary file left behind
}

// What the writer's matches meet: flat areas, repeated rows, noise, and rows wider than the
// 32 KiB a match may reach back, over many turns of its buffer; each read back exactly.
TEST_F(Files, SavedPixelsReadBackExactly) {
  for (const auto &[w, h] : std::vector<std::pair<int32_t, int32_t>>{{700, 300}, {12000, 4}}) {
    std::vector<uint32_t> pixels(static_cast<size_t>(w) * static_cast<size_t>(h));
    uint32_t state = 7;
    for (int32_t y = 0; y < h; ++y) {
      for (int32_t x = 0; x < w; ++x) {
        state = state * 1664525u + 1013904223u;
        uint32_t &pixel = pixels[static_cast<size_t>(y) * static_cast<size_t>(w) + x];
        if (x < w / 3)
          pixel = 0x102030;  // flat
        else if (x < 2 * w / 3)
          pixel = ((y / 4) * 0x010305u) ^ uint32_t(x % 7);  // repeats
        else
          pixel = state >> 8;  // noise
      }
    }
    ASSERT_EQ(image_save_png_pixels(path("big.png").c_str(), pixels.data(), w, h, w), IMAGE_OK);
    int32_t width = 0, height = 0;
    EXPECT_EQ(load(path("big.png"), width, height), pixels) << w << "x" << h;
  }
}

// A view within a wider buffer: only its pixels are written, the high byte ignored.
TEST_F(Files, SavesAViewOfAnyPitch) {
  std::vector<uint32_t> buffer(10 * 4);
  for (size_t i = 0; i < buffer.size(); ++i)
    buffer[i] = 0xFF000000u | static_cast<uint32_t>(i * 0x030507);
  ASSERT_EQ(image_save_png_pixels(path("view.png").c_str(), buffer.data() + 12, 3, 2, 10),
            IMAGE_OK);
  int32_t width = 0, height = 0;
  const std::vector<uint32_t> pixels = load(path("view.png"), width, height);
  ASSERT_EQ(pixels.size(), 6u);
  for (size_t y = 0; y < 2; ++y)
    for (size_t x = 0; x < 3; ++x)
      EXPECT_EQ(pixels[y * 3 + x], buffer[12 + y * 10 + x] & 0xFFFFFF);
}

TEST_F(Files, SaveRefusesWhatItCannotWrite) {
  uint32_t pixel = 0;
  const std::string good = path("p.png");
  EXPECT_EQ(image_save_png_pixels(nullptr, &pixel, 1, 1, 1), IMAGE_ERROR_ARGUMENT);
  EXPECT_EQ(image_save_png_pixels(good.c_str(), nullptr, 1, 1, 1), IMAGE_ERROR_ARGUMENT);
  EXPECT_EQ(image_save_png_pixels(good.c_str(), &pixel, 0, 1, 1), IMAGE_ERROR_ARGUMENT);
  EXPECT_EQ(image_save_png_pixels(good.c_str(), &pixel, 1, -1, 1), IMAGE_ERROR_ARGUMENT);
  EXPECT_EQ(image_save_png_pixels(good.c_str(), &pixel, 2, 1, 1), IMAGE_ERROR_ARGUMENT);
  EXPECT_EQ(image_save_png(good.c_str(), PixelView{nullptr, 0, 0, 0}), IMAGE_ERROR_ARGUMENT);
  EXPECT_EQ(image_save_png_pixels(good.c_str(), &pixel, IMAGE_MAX_SIDE + 1, 1, IMAGE_MAX_SIDE + 1),
            IMAGE_ERROR_TOO_LARGE);
  errno = 0;
  EXPECT_EQ(image_save_png_pixels(path("missing/p.png").c_str(), &pixel, 1, 1, 1),
            IMAGE_ERROR_WRITE);
  EXPECT_EQ(errno, ENOENT);
  EXPECT_TRUE(names().empty());
}

TEST_F(Files, LoadReportsTheFileItCannotRead) {
  uint32_t pixel = 0;
  int32_t width = -1, height = -1;
  errno = 0;
  EXPECT_EQ(image_load_png(path("none.png").c_str(), &pixel, 1, &width, &height), IMAGE_ERROR_OPEN);
  EXPECT_EQ(errno, ENOENT);
  EXPECT_EQ(image_png_size(path("none.png").c_str(), &width, &height), IMAGE_ERROR_OPEN);
  EXPECT_EQ(width, -1);
#if !defined(_WIN32)
  // A directory opens, but reading it fails.
  EXPECT_EQ(image_load_png(dir_.string().c_str(), &pixel, 1, &width, &height), IMAGE_ERROR_READ);
#endif
  write(path("cut.png"), Bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0});
  EXPECT_EQ(image_load_png(path("cut.png").c_str(), &pixel, 1, &width, &height),
            IMAGE_ERROR_TRUNCATED);
}

}  // namespace
