/*
 * Checks whole-buffer copying, single-pixel drawing and the in-place blur on 640 x 480 screens
 * from make_screen. Several tests run one routine and hand screen_matches a function that computes
 * the wanted value of a position, so a stray write shows up as well as a missing one. The blur is
 * pinned by levels worked out by hand, then by a second implementation over random pixels, and
 * last on plain arrays shorter than a screen.
 */
#include "draw/pixel.h"

#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "screen.h"

namespace {

constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

uint32_t grey(uint32_t level) {
  return level << 16 | level << 8 | level;
}

TEST(BufferCopy, CopiesAllPixelsAndLeavesTheSource) {
  auto source = make_screen();
  // The product wraps modulo 2^32 and the shift keeps its upper 24 bits, so a value follows from
  // the index alone and the lambdas below can recompute it.
  for (int32_t i = 0; i < kFramebufferPixels; ++i)
    source->pixels[i] = i * 2654435761u >> 8;
  auto destination = make_screen(0);
  buffer_copy(destination->pixels, source->pixels);
  EXPECT_TRUE(screen_matches(destination->pixels, [](int32_t x, int32_t y) {
    return static_cast<uint32_t>(y * kScreenWidth + x) * 2654435761u >> 8;
  }));
  EXPECT_TRUE(screen_matches(source->pixels, [](int32_t x, int32_t y) {
    return static_cast<uint32_t>(y * kScreenWidth + x) * 2654435761u >> 8;
  }));

  buffer_copy(source->pixels, source->pixels);
  EXPECT_TRUE(screen_matches(source->pixels, [](int32_t x, int32_t y) {
    return static_cast<uint32_t>(y * kScreenWidth + x) * 2654435761u >> 8;
  }));
}

TEST(DrawPixel, WritesOnlyInsideTheOuterFrame) {
  struct Case {
    int32_t x, y;
    bool written;
  };
  // Columns 1..638 and rows 1..478 may be written. (700, 5) would be index 3900, which is the real
  // pixel (60, 6), so a check of the index alone would not be enough.
  const Case cases[] = {
      {1, 1, true},     {638, 478, true}, {320, 240, true},    {0, 5, false},
      {639, 5, false},  {5, 0, false},    {5, 479, false},     {-1, -1, false},
      {700, 5, false},  {5, 900, false},  {kMin, 5, false},    {5, kMin, false},
      {kMax, 5, false}, {5, kMax, false}, {kMin, kMin, false}, {kMax, kMax, false},
  };
  for (const Case &c : cases) {
    auto screen = make_screen();
    draw_pixel(screen->pixels, c.x, c.y, 0x00123456u);
    EXPECT_TRUE(screen_matches(screen->pixels,
                               [&](int32_t x, int32_t y) {
                                 return c.written && x == c.x && y == c.y ? 0x00123456u
                                                                          : kBackground;
                               }))
        << "(" << c.x << ", " << c.y << ")";
  }
}

TEST(BufferBlur, WhiteDarkensInsideAndKeepsTheFirstAndLastRow) {
  auto screen = make_screen(grey(255));
  buffer_blur(screen->pixels);
  // A white neighbour gives 255 >> 2 = 63 and four give 252. A neighbour that is already blurred
  // gives 252 >> 2 = 63 too, so the level holds through the pass.
  EXPECT_TRUE(screen_matches(screen->pixels, [](int32_t, int32_t y) {
    return y == 0 || y == 479 ? grey(255) : grey(252);
  }));
}

// The pass runs in place: what it wrote at i - 1 and i - 640 feeds pixel i.
TEST(BufferBlur, SpreadsOnePixelForwardThroughThePass) {
  auto screen = make_screen(0);
  at(screen->pixels, 100, 100) = grey(255);
  buffer_blur(screen->pixels);
  struct Expected {
    int32_t x, y;
    uint32_t level;
  };
  // (100, 99) takes 255 >> 2 = 63 from below. (100, 100) then takes 63 >> 2 = 15 from the left and
  // 15 from above, 30 in all. (101, 100) takes 30 >> 2 = 7 and 15 >> 2 = 3, so 10.
  const Expected expected[] = {
      {100, 99, 63},  {99, 100, 63},  {100, 100, 30}, {101, 99, 15}, {99, 101, 15},
      {101, 100, 10}, {100, 101, 10}, {101, 101, 4},  {102, 99, 3},  {102, 100, 2},
  };
  for (const Expected &e : expected) {
    EXPECT_EQ(at(screen->pixels, e.x, e.y), grey(e.level)) << "(" << e.x << ", " << e.y << ")";
  }
  // Row 98 is done while row 99 is still black, so the light climbs no further than one row.
  for (int32_t i = 0; i < 99 * kScreenWidth; ++i)
    ASSERT_EQ(screen->pixels[i], 0u) << i;
}

// Neighbours are taken by index: the last pixel of a row sees the first of the next as its
// right neighbour, and that one sees it as its left.
TEST(BufferBlur, WrapsAcrossRowEnds) {
  auto screen = make_screen(0);
  at(screen->pixels, 0, 12) = grey(255);
  buffer_blur(screen->pixels);
  EXPECT_EQ(at(screen->pixels, 639, 11), grey(63));
  // A quarter of the blurred (639, 11) on the left, a quarter of the blurred (0, 11) above.
  EXPECT_EQ(at(screen->pixels, 0, 12), grey(30));
}

// The same pass written out per channel as the description states it, over random pixels.
TEST(BufferBlur, MatchesThePerChannelSumOverARandomImage) {
  auto screen = make_screen();
  std::mt19937 random(7);
  for (uint32_t &pixel : screen->pixels)
    pixel = random() & 0x00FFFFFFu;
  std::vector<uint32_t> want(std::begin(screen->pixels), std::end(screen->pixels));
  for (size_t i = 640; i + 640 < want.size(); ++i) {
    // want is overwritten as the loop goes, so i - 1 and i - 640 are blurred values here while i +
    // 1 and i + 640 are still the original ones.
    const uint32_t n[] = {want[i - 1], want[i + 1], want[i + 640], want[i - 640]};
    int32_t red = 0, green = 0, blue = 0;
    for (uint32_t p : n) {
      red += static_cast<int32_t>(p >> 16) >> 2;
      green += static_cast<int32_t>((p >> 8) & 0xFF) >> 2;
      blue += static_cast<int32_t>(p & 0xFF) >> 2;
    }
    want[i] = static_cast<uint32_t>(red << 16 | green << 8 | blue);
  }
  buffer_blur(screen->pixels);
  EXPECT_TRUE(screen_matches(screen->pixels,
                             [&](int32_t x, int32_t y) { return want[y * kScreenWidth + x]; }));
}

TEST(BufferBlur, ArraysOfAnySize) {
  struct Case {
    size_t count;
    size_t first_written, end_written;  // the elements that change
  };
  // The row length stays 640 whatever the count, so i runs from 640 while i + 640 < count: 1281
  // elements leave only i = 640, and 1290 leave 640..649.
  const Case cases[] = {
      {0, 0, 0}, {1, 0, 0}, {1280, 0, 0}, {1281, 640, 641}, {1290, 640, 650},
  };
  for (const Case &c : cases) {
    // The spare element lies just past the span, so a write beyond its end is caught.
    std::vector<uint32_t> storage(c.count + 1, grey(255));
    buffer_blur(std::span(storage).first(c.count));
    for (size_t i = 0; i < storage.size(); ++i) {
      const bool written = i >= c.first_written && i < c.end_written;
      EXPECT_EQ(storage[i], written ? grey(252) : grey(255)) << c.count << " elements, " << i;
    }
  }
}

}  // namespace
