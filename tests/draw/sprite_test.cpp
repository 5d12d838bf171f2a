/*
 * Checks the size, capture and three drawing modes of sprites, which are int32 arrays of width,
 * height and then the pixels row by row. Screens and sprites are filled with values that encode
 * their own position, so a row or column that slips during clipping shows as a wrong value and not
 * only as a wrong outline. Captures are checked for what they write and for what they leave alone
 * when the array is too small or nothing is visible. The drawing tests cover placement at all four
 * sides, headers that do not fit their data, and how black and blended pixels are treated.
 */
#include "draw/sprite.h"

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "screen.h"

namespace {

constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

// A screen whose every pixel tells where it is.
uint32_t pattern(int32_t x, int32_t y) {
  // x stays below 4096 and y << 12 below bit 23, so the parts do not mix. The top bit keeps (0, 0)
  // from being 0, and no position gives the background colour, which would need row 602.
  return static_cast<uint32_t>(y) << 12 | x | 0x800000u;
}

std::unique_ptr<Screen> patterned_screen() {
  auto screen = make_screen();
  for (int32_t y = 0; y < kScreenHeight; ++y) {
    for (int32_t x = 0; x < kScreenWidth; ++x)
      at(screen->pixels, x, y) = pattern(x, y);
  }
  return screen;
}

// A w x h sprite whose pixel (i, j) is never 0 and tells which it is.
int32_t sprite_pixel(int32_t i, int32_t j) {
  // Counting from 1 keeps the first pixel away from 0, which two of the put routines skip. The
  // column has twelve bits, enough for the 700 columns of the widest sprite here.
  return (j + 1) << 12 | (i + 1);
}

std::vector<int32_t> make_sprite(int32_t w, int32_t h) {
  std::vector<int32_t> sprite{w, h};
  for (int32_t j = 0; j < h; ++j) {
    for (int32_t i = 0; i < w; ++i)
      sprite.push_back(sprite_pixel(i, j));
  }
  return sprite;
}

struct SizeCase {
  int32_t x1, y1, x2, y2;
  int32_t count;
};

TEST(SpriteSize, CountsTheWholeRectangleAndSaturates) {
  // The count is width * height + 2 with both ends included: 10 * 5 + 2 = 52. The side 46340 gives
  // 2147395602, which still fits in int32, while 46341 squared does not and must yield kMax. A row
  // of kMax - 2 pixels plus the header meets the limit exactly.
  const SizeCase cases[] = {
      {10, 10, 19, 14, 52},
      {19, 14, 10, 10, 52},
      {5, 5, 5, 5, 3},
      {-5, -5, 4, 4, 102},  // no clipping
      {0, 0, 46339, 46339, 46340 * 46340 + 2},
      {0, 0, kMax - 3, 0, kMax},  // exactly the largest count
      // These would wrap in 32 bits (the first to 1, a far too short array), the last even
      // in 64: (2^32)^2.
      {kMin, 0, kMax - 1, 0, kMax},
      {0, 0, 46340, 46340, kMax},
      {0, 0, kMax, 0, kMax},
      {kMin, kMin, kMax, kMax, kMax},
      {kMax, kMax, kMin, kMin, kMax},
  };
  for (const SizeCase &c : cases) {
    EXPECT_EQ(sprite_size(c.x1, c.y1, c.x2, c.y2), c.count)
        << "(" << c.x1 << ", " << c.y1 << ") to (" << c.x2 << ", " << c.y2 << ")";
  }
}

TEST(SpriteGet, CapturesTheVisiblePartWithItsClippedSize) {
  auto screen = patterned_screen();
  // Room for the whole 10 x 10 rectangle, 102 elements, though only 5 x 5 of it is on the screen.
  // The fill of -7 shows which elements were written.
  std::vector<int32_t> sprite(sprite_size(-5, -5, 4, 4), -7);
  sprite_get(screen->pixels, -5, -5, 4, 4, sprite);
  ASSERT_EQ(sprite[0], 5);
  ASSERT_EQ(sprite[1], 5);
  for (int32_t j = 0; j < 5; ++j) {
    for (int32_t i = 0; i < 5; ++i) {
      // Rows are packed at the clipped width of 5, not at the 10 that were asked for.
      EXPECT_EQ(static_cast<uint32_t>(sprite[2 + j * 5 + i]), pattern(i, j)) << i << ", " << j;
    }
  }
  for (size_t k = 2 + 25; k < sprite.size(); ++k)
    EXPECT_EQ(sprite[k], -7) << k;
}

TEST(SpriteGet, LeavesTheSpriteAloneWhenNothingFitsOrIsVisible) {
  struct Case {
    const char *what;
    int32_t x1, y1, x2, y2;
    size_t count;
  };
  // Room is judged by the clipped size: 10 x 10 needs 102 elements, so 101 fail, and the corner
  // cut down to 2 x 2 needs 6, so 5 fail. A refused capture must not even write the header.
  const Case cases[] = {
      {"right of the screen", 640, 0, 700, 10, 1000},
      {"below the screen", 0, 480, 10, 500, 1000},
      {"left of the screen", -10, 0, -1, 10, 1000},
      {"above the screen", 0, -10, 10, -1, 1000},
      {"int32 extremes off the screen", kMin, kMin, -1, kMax, 1000},
      {"one element short", 0, 0, 9, 9, 101},
      {"clipped size one element short", kMin, kMin, 1, 1, 5},
      {"no room for the header", 3, 3, 3, 3, 1},
      {"empty array", 3, 3, 3, 3, 0},
      {"whole screen into a small array", kMin, kMin, kMax, kMax, 1000},
  };
  auto screen = patterned_screen();
  for (const Case &c : cases) {
    // One element more than the span covers, so that a write past its end shows up too.
    std::vector<int32_t> storage(c.count + 1, -7);
    sprite_get(screen->pixels, c.x1, c.y1, c.x2, c.y2, std::span(storage).first(c.count));
    EXPECT_EQ(storage, std::vector<int32_t>(c.count + 1, -7)) << c.what;
  }
}

TEST(SpriteGet, FillsAnArrayOfExactlyTheClippedSize) {
  auto screen = patterned_screen();
  // Two header elements and 2 x 2 pixels. The unclipped rectangle would need far more, so a
  // routine that measured before clipping would refuse this array.
  std::vector<int32_t> sprite(6);
  sprite_get(screen->pixels, kMin, kMin, 1, 1, sprite);
  EXPECT_EQ(sprite,
            (std::vector<int32_t>{
                2, 2, static_cast<int32_t>(pattern(0, 0)), static_cast<int32_t>(pattern(1, 0)),
                static_cast<int32_t>(pattern(0, 1)), static_cast<int32_t>(pattern(1, 1))}));
}

TEST(SpriteGet, PutBackAtItsCornerChangesNothing) {
  auto screen = patterned_screen();
  std::vector<int32_t> sprite(sprite_size(100, 50, 163, 97));
  // The corners are given in reverse, yet the first pixel stored is that of the smaller corner
  // (100, 50), which is where the sprite has to be put back.
  sprite_get(screen->pixels, 163, 97, 100, 50, sprite);
  sprite_put(screen->pixels, 100, 50, sprite);
  EXPECT_TRUE(screen_matches(screen->pixels, pattern));
  // And drawn onto another screen it reproduces the rectangle.
  auto other = make_screen();
  sprite_put(other->pixels, 100, 50, sprite);
  EXPECT_TRUE(screen_matches(other->pixels, [](int32_t x, int32_t y) {
    return x >= 100 && x <= 163 && y >= 50 && y <= 97 ? pattern(x, y) : kBackground;
  }));
}

struct PutCase {
  const char *name;
  int32_t w, h;
  int32_t x, y;
};

// A failure names the case by its row, not by the bytes of the record.
void PrintTo(const PutCase &c, std::ostream *os) {
  *os << c.name;
}

class SpritePutTest : public ::testing::TestWithParam<PutCase> {};

// Every screen pixel holds the sprite pixel that the unclipped placement puts there, or the
// background: the one mapping that all the cuts at the four sides must agree with.
TEST_P(SpritePutTest, DrawsTheVisiblePartWithoutSkew) {
  const PutCase &c = GetParam();
  const std::vector<int32_t> sprite = make_sprite(c.w, c.h);
  auto screen = make_screen();
  sprite_put(screen->pixels, c.x, c.y, sprite);
  EXPECT_TRUE(screen_matches(screen->pixels, [&](int32_t x, int32_t y) {
    // The difference needs 64 bits: with c.x at kMin, even x = 0 gives 2^31, one more than an
    // int32 holds.
    const int64_t i = static_cast<int64_t>(x) - c.x;
    const int64_t j = static_cast<int64_t>(y) - c.y;
    if (i < 0 || i >= c.w || j < 0 || j >= c.h) return kBackground;
    return static_cast<uint32_t>(sprite_pixel(static_cast<int32_t>(i), static_cast<int32_t>(j)));
  }));
}

// At x = 635 the first five columns show, and at (-9, -9) only the last pixel does, on (0, 0). The
// sprite of 700 columns at -30 is cut on both sides at once and shows columns 30..669.
const PutCase kPutCases[] = {
    {"inside", 10, 10, 100, 200},
    {"cut_top_left", 10, 10, -3, -2},
    {"cut_bottom_right", 10, 10, 635, 475},
    {"cut_left", 10, 10, -3, 0},
    {"cut_right", 10, 10, 637, 0},
    {"wider_than_screen", 700, 3, -30, 0},
    {"taller_than_screen", 2, 500, 5, -10},
    {"last_pixel_only", 10, 10, -9, -9},
    {"at_x_640", 10, 10, 640, 0},
    {"at_y_480", 10, 10, 0, 480},
    {"just_left_of_screen", 10, 10, -10, 0},
    {"just_above_screen", 10, 10, 0, -10},
    {"at_int32_min", 10, 10, kMin, kMin},
    {"x_int32_min", 10, 10, kMin, 5},
    {"y_int32_min", 10, 10, 5, kMin},
    {"x_int32_max", 10, 10, kMax, 5},
};

INSTANTIATE_TEST_SUITE_P(Cases, SpritePutTest, ::testing::ValuesIn(kPutCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(SpritePut, DrawsNothingForABadHeader) {
  struct Case {
    const char *what;
    std::vector<int32_t> sprite;
  };
  // The header still says 10 x 10, which needs 102 elements, but 101 are left.
  std::vector<int32_t> short_by_one = make_sprite(10, 10);
  short_by_one.pop_back();
  std::vector<int32_t> huge = make_sprite(4, 4);
  huge[0] = kMax;
  huge[1] = kMax;
  std::vector<int32_t> wraps = make_sprite(4, 4);
  wraps[0] = 65536;  // 65536 * 65536 + 2 wraps to 2 in 32 bits
  wraps[1] = 65536;
  const Case cases[] = {
      {"empty array", {}},
      {"header only half there", {1}},
      {"zero width", {0, 1, 5}},
      {"zero height", {1, 0, 5}},
      {"negative width", {-1, -1, 5}},
      {"int32 min header", {kMin, kMin, 5}},
      {"one pixel short", short_by_one},
      {"int32 max header", huge},
      {"header whose size wraps in 32 bits", wraps},
  };
  for (const Case &c : cases) {
    // The three modes share one screen, so a write by any of them fails the case.
    auto screen = make_screen();
    sprite_put(screen->pixels, 0, 0, c.sprite);
    sprite_put_transparent(screen->pixels, 0, 0, c.sprite);
    sprite_put_blend(screen->pixels, 0, 0, c.sprite);
    EXPECT_TRUE(screen_matches(screen->pixels, [](int32_t, int32_t) { return kBackground; }))
        << c.what;
  }
}

TEST(SpritePut, BlackIsStoredSolidAndKeyedOutOtherwise) {
  // One row: black, then a colour.
  const std::vector<int32_t> sprite{2, 1, 0, 0x00204060};
  const uint32_t under = 0x00103050u;
  struct Case {
    const char *mode;
    void (*put)(Framebuffer &, int32_t, int32_t, std::span<const int32_t>);
    uint32_t first, second;
  };
  // Only the solid mode stores the black pixel. The blend takes the mean of each channel: (0x20 +
  // 0x10) / 2 = 0x18, (0x40 + 0x30) / 2 = 0x38 and (0x60 + 0x50) / 2 = 0x58.
  const Case cases[] = {
      {"solid", sprite_put, 0, 0x00204060u},
      {"transparent", sprite_put_transparent, under, 0x00204060u},
      {"blend", sprite_put_blend, under, 0x00183858u},
  };
  for (const Case &c : cases) {
    auto screen = make_screen(under);
    c.put(screen->pixels, 3, 4, sprite);
    EXPECT_TRUE(screen_matches(screen->pixels, [&](int32_t x, int32_t y) {
      if (y == 4 && x == 3) return c.first;
      if (y == 4 && x == 4) return c.second;
      return under;
    })) << c.mode;
  }
}

TEST(SpritePut, BlendAveragesEachChannelRoundingDown) {
  struct Case {
    uint32_t source, under, result;
  };
  // A sum can need nine bits: 0xFD + 0x03 = 0x100 must halve to 0x80 without losing the top bit or
  // letting it into the next channel. Odd sums round down, as 0xFF + 0 gives 0x7F.
  const Case cases[] = {
      {0x00FF0000u, 0x000000FFu, 0x007F007Fu}, {0x00010101u, 0x00000000u, 0x00000000u},
      {0x00FFFFFFu, 0x00FFFFFFu, 0x00FFFFFFu}, {0x00030303u, 0x00000102u, 0x00010202u},
      {0x00FEFDFCu, 0x00010305u, 0x007F8080u},
  };
  for (const Case &c : cases) {
    auto screen = make_screen(c.under);
    const std::vector<int32_t> sprite{1, 1, static_cast<int32_t>(c.source)};
    // The last pixel of the screen is drawn, so sprites reach the outer frame that draw_pixel
    // leaves alone.
    sprite_put_blend(screen->pixels, 639, 479, sprite);
    EXPECT_EQ(at(screen->pixels, 639, 479), c.result)
        << std::hex << c.source << " over " << c.under;
  }
}

}  // namespace
