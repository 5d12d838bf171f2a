// The decoder against files made from the formats' definitions (png_builder.h): every colour
// type and bit depth, interlaced or not, every filter, stored, fixed and dynamic blocks, the
// image data in chunks of any size; transparency on black; and the size query.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "image/image.h"
#include "png_builder.h"

namespace {

using namespace png_builder;

// A sample that takes every value of its depth somewhere, the extremes included.
uint32_t pattern(uint32_t x, uint32_t y, int channel, uint8_t depth) {
  const uint32_t max = (1u << depth) - 1;
  const uint32_t mixed = (x * 2654435761u) ^ (y * 40503u) ^ (uint32_t(channel) * 97u);
  if ((x + y + uint32_t(channel)) % 5 == 0) return (x + y) % 2 == 0 ? 0 : max;
  return (mixed >> 7) & max;
}

uint32_t to_8(uint32_t value, uint8_t depth) {
  return static_cast<uint32_t>(std::lround(value * 255.0 / ((1u << depth) - 1)));
}

struct Case {
  const char *name;
  uint8_t colour, depth;
};

const Case kFormats[] = {
    {"grey1", 0, 1},        {"grey2", 0, 2},    {"grey4", 0, 4},    {"grey8", 0, 8},
    {"grey16", 0, 16},      {"rgb8", 2, 8},     {"rgb16", 2, 16},   {"palette1", 3, 1},
    {"palette2", 3, 2},     {"palette4", 3, 4}, {"palette8", 3, 8}, {"greyalpha8", 4, 8},
    {"greyalpha16", 4, 16}, {"rgba8", 6, 8},    {"rgba16", 6, 16},
};

std::vector<uint32_t> palette_colours(uint8_t depth) {
  std::vector<uint32_t> colours(size_t{1} << depth);
  for (size_t i = 0; i < colours.size(); ++i)
    colours[i] = static_cast<uint32_t>((i * 0x9E3779B1u) & 0xFFFFFF);
  return colours;
}

// What the pixel at (x, y) should be, and how far it may be off: composited alpha is allowed
// one step of rounding, anything opaque none.
uint32_t expected(const Case &format, uint32_t x, uint32_t y, int &tolerance) {
  const uint8_t d = format.depth;
  auto s = [&](int c) { return pattern(x, y, c, d); };
  const uint32_t max = (1u << d) - 1;
  tolerance = 0;
  auto over = [&](uint32_t c, uint32_t a) {
    if (a != 0 && a != max) tolerance = 1;
    return static_cast<uint32_t>(std::lround(to_8(c, d) * (double(a) / max)));
  };
  switch (format.colour) {
    case 0:
      return to_8(s(0), d) * 0x010101u;
    case 2:
      return (to_8(s(0), d) << 16) | (to_8(s(1), d) << 8) | to_8(s(2), d);
    case 3:
      return palette_colours(d)[s(0)];
    case 4:
      return over(s(0), s(1)) * 0x010101u;
    default:
      return (over(s(0), s(3)) << 16) | (over(s(1), s(3)) << 8) | over(s(2), s(3));
  }
}

struct Variant {
  Case format;
  bool interlaced;
  Blocks blocks;
};

std::string name_of(const testing::TestParamInfo<Variant> &info) {
  static const char *const kBlocks[] = {"stored", "fixed", "dynamic", "mixed"};
  return std::string(info.param.format.name) + (info.param.interlaced ? "_adam7_" : "_") +
         kBlocks[static_cast<int>(info.param.blocks)];
}

std::vector<Variant> variants() {
  std::vector<Variant> all;
  for (const Case &format : kFormats)
    for (bool interlaced : {false, true})
      for (Blocks blocks : {Blocks::Stored, Blocks::Fixed, Blocks::Dynamic, Blocks::Mixed})
        all.push_back({format, interlaced, blocks});
  return all;
}

class Formats : public testing::TestWithParam<Variant> {};

// 13 x 11: odd sides, so that Adam7's passes come out ragged; rows cycle through the five
// filters; the stream is cut into IDAT chunks of 7 bytes, splitting codes and blocks.
TEST_P(Formats, DecodesEveryPixel) {
  const Variant &v = GetParam();
  const Format format{13, 11, v.format.depth, v.format.colour, v.interlaced};
  const Bytes raw = rows(
      format, [&](uint32_t x, uint32_t y, int c) { return pattern(x, y, c, v.format.depth); },
      [](uint32_t row) { return int(row % 5); });
  std::vector<std::pair<std::string, Bytes>> extra;
  if (v.format.colour == 3) {
    Bytes plte;
    for (uint32_t colour : palette_colours(v.format.depth))
      plte.insert(plte.end(), {uint8_t(colour >> 16), uint8_t(colour >> 8), uint8_t(colour)});
    extra.push_back({"PLTE", plte});
  }
  extra.push_back({"tEXt", Bytes{'a', 0, 'b'}});  // ancillary: passed over
  const Bytes png = file(format, zlib(raw, v.blocks, 100), extra, 7);

  std::vector<uint32_t> pixels(13 * 11, 0xDEADBEEF);
  int32_t width = 0, height = 0;
  ASSERT_EQ(
      image_load_png_memory(png.data(), png.size(), pixels.data(), pixels.size(), &width, &height),
      IMAGE_OK);
  ASSERT_EQ(width, 13);
  ASSERT_EQ(height, 11);
  for (uint32_t y = 0; y < 11; ++y) {
    for (uint32_t x = 0; x < 13; ++x) {
      int tolerance = 0;
      const uint32_t want = expected(v.format, x, y, tolerance);
      const uint32_t got = pixels[y * 13 + x];
      for (int shift : {16, 8, 0}) {
        const int a = int((got >> shift) & 0xFF), b = int((want >> shift) & 0xFF);
        ASSERT_LE(std::abs(a - b), tolerance)
            << "pixel (" << x << ", " << y << "): " << std::hex << got << " for " << want;
      }
      ASSERT_EQ(got >> 24, 0u);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(All, Formats, testing::ValuesIn(variants()), name_of);

Bytes opaque_rgb(uint32_t width, uint32_t height, bool interlaced = false) {
  const Format format{width, height, 8, 2, interlaced};
  return file(format, zlib(rows(
                               format,
                               [](uint32_t x, uint32_t y, int c) {
                                 return (x * 40 + y * 7 + uint32_t(c) * 90) & 0xFF;
                               },
                               [](uint32_t) { return 4; }),
                           Blocks::Dynamic));
}

// Images of one pixel, of one row or column, and too small for some of Adam7's passes, whose
// rows are then absent from the data altogether.
TEST(Sizes, TinyImagesInterlacedOrNot) {
  for (const auto &[w, h] :
       std::vector<std::pair<uint32_t, uint32_t>>{{1, 1}, {1, 9}, {9, 1}, {2, 2}, {3, 5}, {8, 8}}) {
    for (bool interlaced : {false, true}) {
      const Bytes png = opaque_rgb(w, h, interlaced);
      std::vector<uint32_t> pixels(w * h);
      int32_t width = 0, height = 0;
      ASSERT_EQ(image_load_png_memory(png.data(), png.size(), pixels.data(), pixels.size(), &width,
                                      &height),
                IMAGE_OK)
          << w << "x" << h << (interlaced ? " interlaced" : "");
      for (uint32_t i = 0; i < w * h; ++i) {
        const uint32_t x = i % w, y = i / w;
        EXPECT_EQ(pixels[i], (((x * 40 + y * 7) & 0xFF) << 16) |
                                 (((x * 40 + y * 7 + 90) & 0xFF) << 8) |
                                 ((x * 40 + y * 7 + 180) & 0xFF));
      }
    }
  }
}

// A long stream: matches reaching the full 32 KiB back, across the inflater's buffer turning
// over many times.
TEST(Sizes, LargeImageWithFarMatches) {
  const uint32_t w = 300, h = 200;
  const Format format{w, h, 8, 6, false};
  // Rows repeat every 37 rows: 37 * 1201 bytes is beyond the window, so matches there are
  // within the last 32 KiB only when the pattern recurs nearer.
  const auto sample = [](uint32_t x, uint32_t y, int c) {
    return c == 3 ? 255u : ((x * 13 + (y % 27) * 101 + uint32_t(c) * 50) & 0xFF);
  };
  const Bytes png = file(
      format, zlib(rows(format, sample, [](uint32_t) { return 0; }), Blocks::Dynamic, 1 << 16));
  std::vector<uint32_t> pixels(w * h);
  int32_t width = 0, height = 0;
  ASSERT_EQ(
      image_load_png_memory(png.data(), png.size(), pixels.data(), pixels.size(), &width, &height),
      IMAGE_OK);
  for (uint32_t y = 0; y < h; y += 7)
    for (uint32_t x = 0; x < w; x += 3)
      ASSERT_EQ(pixels[y * w + x],
                (sample(x, y, 0) << 16) | (sample(x, y, 1) << 8) | sample(x, y, 2));
}

// One row of samples x * step + channel at the format's depth, with the given chunks, decoded.
std::vector<uint32_t> one_row(const Format &format, uint32_t step,
                              const std::vector<std::pair<std::string, Bytes>> &extra) {
  const Bytes raw = rows(
      format, [&](uint32_t x, uint32_t, int c) { return x * step + uint32_t(c); },
      [](uint32_t) { return 0; });
  const Bytes png = file(format, zlib(raw, Blocks::Fixed), extra);
  std::vector<uint32_t> pixels(format.width);
  int32_t w = 0, h = 0;
  EXPECT_EQ(image_load_png_memory(png.data(), png.size(), pixels.data(), pixels.size(), &w, &h),
            IMAGE_OK);
  return pixels;
}

// tRNS: the grey or RGB key becomes black, palette entries take their alpha (those past the
// chunk's end stay opaque).
TEST(Transparency, KeysAndPaletteAlpha) {
  // Grey of 16 bits: 0, 0x1234, 0x2468, 0x369C; the key is the second.
  EXPECT_EQ(one_row({4, 1, 16, 0, false}, 0x1234, {{"tRNS", {0x12, 0x34}}}),
            (std::vector<uint32_t>{0, 0, 0x242424, 0x363636}));
  EXPECT_EQ(one_row({3, 1, 8, 2, false}, 50, {{"tRNS", {0, 50, 0, 51, 0, 52}}}),
            (std::vector<uint32_t>{0x000102, 0, 0x646566}));
  // Index 0 transparent, 1 half (composited on black), 2 past tRNS and opaque.
  EXPECT_EQ(one_row({3, 1, 8, 3, false}, 1,
                    {{"PLTE", {200, 100, 50, 10, 20, 30, 1, 2, 3}}, {"tRNS", {0, 128}}}),
            (std::vector<uint32_t>{0, 0x050A0F, 0x010203}));
}

// The size is known from the header alone; a buffer too small gets the size and no pixels.
TEST(Size, FromTheHeaderAndForTooSmallABuffer) {
  const Bytes png = opaque_rgb(5, 3);
  int32_t width = 0, height = 0;
  ASSERT_EQ(image_png_size_memory(png.data(), 33, &width, &height), IMAGE_OK);  // IHDR only
  EXPECT_EQ(width, 5);
  EXPECT_EQ(height, 3);
  std::vector<uint32_t> pixels(14, 7);
  width = height = 0;
  EXPECT_EQ(image_load_png_memory(png.data(), png.size(), pixels.data(), 14, &width, &height),
            IMAGE_ERROR_CAPACITY);
  EXPECT_EQ(width, 5);
  EXPECT_EQ(height, 3);
  EXPECT_EQ(pixels, std::vector<uint32_t>(14, 7));
}

TEST(Arguments, NullPointersAreRefused) {
  const Bytes png = opaque_rgb(1, 1);
  uint32_t pixel = 0;
  int32_t w = 0, h = 0;
  EXPECT_EQ(image_load_png_memory(nullptr, 1, &pixel, 1, &w, &h), IMAGE_ERROR_ARGUMENT);
  EXPECT_EQ(image_load_png_memory(nullptr, 0, &pixel, 1, &w, &h), IMAGE_ERROR_NOT_PNG);
  EXPECT_EQ(image_load_png_memory(png.data(), png.size(), nullptr, 1, &w, &h),
            IMAGE_ERROR_ARGUMENT);
  EXPECT_EQ(image_load_png_memory(png.data(), png.size(), &pixel, 1, nullptr, &h),
            IMAGE_ERROR_ARGUMENT);
  EXPECT_EQ(image_png_size_memory(png.data(), png.size(), &w, nullptr), IMAGE_ERROR_ARGUMENT);
  EXPECT_EQ(image_load_png(nullptr, &pixel, 1, &w, &h), IMAGE_ERROR_ARGUMENT);
  EXPECT_EQ(image_png_size(nullptr, &w, &h), IMAGE_ERROR_ARGUMENT);
  EXPECT_STREQ(image_error_text(IMAGE_OK), "no error");
  EXPECT_STREQ(image_error_text(-1), "unknown status");
  EXPECT_STREQ(image_error_text(IMAGE_ERROR_DATA + 1), "unknown status");
}

}  // namespace
