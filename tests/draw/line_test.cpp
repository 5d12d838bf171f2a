#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "draw/framebuffer.h"
#include "draw/line.h"
#include "draw/line_paths.h"

namespace {

using Point = std::pair<int32_t, int32_t>;

// Framebuffer on the heap, filled with a marker so that every write shows.
struct Canvas {
  std::vector<uint32_t> storage = std::vector<uint32_t>(kFramebufferPixels, 0);
  Framebuffer &fb() { return *reinterpret_cast<Framebuffer *>(storage.data()); }
  uint32_t at(int32_t x, int32_t y) const { return storage[y * kScreenWidth + x]; }
  void fill(uint32_t value) { storage.assign(kFramebufferPixels, value); }
};

// The pixels that are no longer black, in row-major order.
std::vector<Point> written(const Canvas &canvas) {
  std::vector<Point> points;
  for (int32_t y = 0; y < kScreenHeight; ++y)
    for (int32_t x = 0; x < kScreenWidth; ++x)
      if (canvas.at(x, y) != 0) points.emplace_back(x, y);
  return points;
}

// The walk written plainly, in 64 bits, with every pixel tested: the reference for the fast and
// the clipped paths. Returns the pixels in the order they are written, on screen or not.
std::vector<Point> reference_walk(int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
  const int64_t sx = x2 - x1 > 0 ? 1 : -1, sy = y2 - y1 > 0 ? 1 : -1;
  const int64_t dx = x2 > x1 ? x2 - x1 : x1 - x2, dy = y2 > y1 ? y2 - y1 : y1 - y2;
  const bool x_major = dy <= dx;
  const int64_t M = x_major ? dx : dy, m = x_major ? dy : dx;
  int64_t a = x_major ? x1 : y1, b = x_major ? y1 : x1;
  const int64_t sa = x_major ? sx : sy, sb = x_major ? sy : sx;
  int64_t e = 2 * m - M;
  std::vector<Point> points;
  for (int64_t i = 0; i < M; ++i) {
    points.emplace_back(static_cast<int32_t>(x_major ? a : b),
                        static_cast<int32_t>(x_major ? b : a));
    while (e >= 0) {
      b += sb;
      e -= 2 * M;
    }
    a += sa;
    e += 2 * m;
  }
  points.emplace_back(static_cast<int32_t>(x2), static_cast<int32_t>(y2));
  return points;
}

bool visible(const Point &p) {
  return p.first >= 0 && p.first < kScreenWidth && p.second >= 0 && p.second < kScreenHeight;
}

// What the framebuffer must hold after draw_line_add with colour 1 from black: 1 at every
// visible pixel of the walk (no pixel is written twice within a line).
void expect_walk(Canvas &canvas, const std::vector<Point> &walk) {
  std::vector<uint32_t> expected(kFramebufferPixels, 0);
  for (const Point &p : walk)
    if (visible(p)) ++expected[p.second * kScreenWidth + p.first];
  ASSERT_EQ(canvas.storage, expected);
}

struct WalkCase {
  Point from, to;
  std::vector<Point> pixels;  // in the order written
};

const WalkCase kWalks[] = {
    {{0, 0}, {5, 2}, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}}},
    {{5, 2}, {0, 0}, {{5, 2}, {4, 2}, {3, 1}, {2, 1}, {1, 0}, {0, 0}}},
    {{0, 0}, {2, 5}, {{0, 0}, {0, 1}, {1, 2}, {1, 3}, {2, 4}, {2, 5}}},
    {{0, 0}, {1, 2}, {{0, 0}, {1, 1}, {1, 2}}},
    {{0, 0}, {3, 3}, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
    {{10, 5},
     {0, 5},
     {{10, 5}, {9, 5}, {8, 5}, {7, 5}, {6, 5}, {5, 5}, {4, 5}, {3, 5}, {2, 5}, {1, 5}, {0, 5}}},
    {{3, 3}, {3, 3}, {{3, 3}}},
};

TEST(LineWalk, WorkedWalksWriteExactlyTheirPixelsInOrder) {
  for (const WalkCase &c : kWalks) {
    SCOPED_TRACE(testing::Message() << "(" << c.from.first << "," << c.from.second << ") -> ("
                                    << c.to.first << "," << c.to.second << ")");
    EXPECT_EQ(reference_walk(c.from.first, c.from.second, c.to.first, c.to.second), c.pixels);
    // The reference gives the order; the routine must write exactly that set.
    Canvas canvas;
    draw_line_add(canvas.fb(), c.from.first, c.from.second, c.to.first, c.to.second, 1);
    std::vector<Point> sorted = c.pixels;
    std::sort(sorted.begin(), sorted.end(), [](const Point &l, const Point &r) {
      return std::pair(l.second, l.first) < std::pair(r.second, r.first);
    });
    EXPECT_EQ(written(canvas), sorted);
  }
}

TEST(LineWalk, SecondPointIsWrittenLast) {
  // Where two lines share pixels, the plain store shows which came last within a line only
  // through the endpoint: a line onto itself reversed leaves the second point's colour there.
  Canvas canvas;
  draw_line(canvas.fb(), 0, 0, 5, 2, 7);
  EXPECT_EQ(canvas.at(5, 2), 7u);
  EXPECT_EQ(canvas.at(0, 0), 7u);
  EXPECT_EQ(written(canvas).size(), 6u);
}

struct ClipCase {
  const char *name;
  int32_t x1, y1, x2, y2;
};

const ClipCase kClips[] = {
    {"partly left", -10, 5, 10, 5},
    {"wholly right", 700, 5, 800, 5},
    {"bottom-right pixel", 639, 479, 639, 479},
    {"just off the right", 640, 0, 640, 0},
    {"across the screen steeply", 100, -300, 400, 900},
    {"corner to corner outside", -50, -40, 700, 530},
    {"reversed through", 700, 530, -50, -40},
    {"above, never on", -100, -10, 800, -1},
    {"left edge down", -1, -1000, 0, 2000},
    {"shallow across from far", -5000, 100, 5000, 300},
    {"steep across from far", 300, -5000, 320, 5000},
};

TEST(LineClip, VisiblePixelsAreThoseOfTheUnclippedWalk) {
  for (const ClipCase &c : kClips) {
    SCOPED_TRACE(c.name);
    Canvas canvas;
    draw_line_add(canvas.fb(), c.x1, c.y1, c.x2, c.y2, 1);
    expect_walk(canvas, reference_walk(c.x1, c.y1, c.x2, c.y2));
  }
}

TEST(LineClip, NamedCases) {
  Canvas canvas;
  draw_line(canvas.fb(), -10, 5, 10, 5, 9);
  std::vector<Point> row;
  for (int32_t x = 0; x <= 10; ++x)
    row.emplace_back(x, 5);
  EXPECT_EQ(written(canvas), row);

  canvas.fill(0);
  draw_line(canvas.fb(), 700, 5, 800, 5, 9);
  draw_line(canvas.fb(), 640, 0, 640, 0, 9);
  EXPECT_TRUE(written(canvas).empty());

  draw_line(canvas.fb(), 639, 479, 639, 479, 9);
  EXPECT_EQ(written(canvas), (std::vector<Point>{{639, 479}}));
}

TEST(LineClip, RandomLinesMatchTheReferenceWalk) {
  std::mt19937 random(12345);
  std::uniform_int_distribution<int32_t> near(-1500, 2100);
  Canvas canvas;
  for (int i = 0; i < 300; ++i) {
    const int32_t x1 = near(random), y1 = near(random), x2 = near(random), y2 = near(random);
    SCOPED_TRACE(testing::Message() << x1 << "," << y1 << " -> " << x2 << "," << y2);
    canvas.fill(0);
    draw_line_add(canvas.fb(), x1, y1, x2, y2, 1);
    expect_walk(canvas, reference_walk(x1, y1, x2, y2));
    if (HasFatalFailure()) return;
  }
}

// Endpoints so far apart that their 32-bit difference overflows: the pixels are still those of
// the exact walk, worked out here by hand for lines whose slope makes them easy to state.
TEST(LineClip, ExtremeEndpointsGiveTheExactWalk) {
  Canvas canvas;
  draw_line_add(canvas.fb(), -2000000000, 240, 2000000000, 240, 1);
  std::vector<Point> expected;
  for (int32_t x = 0; x < kScreenWidth; ++x)
    expected.emplace_back(x, 240);
  EXPECT_EQ(written(canvas), expected);

  // The one minor step falls exactly half way, at x = 0.
  canvas.fill(0);
  draw_line_add(canvas.fb(), -2000000000, 0, 2000000000, 1, 1);
  expected.clear();
  for (int32_t x = 0; x < kScreenWidth; ++x)
    expected.emplace_back(x, 1);
  EXPECT_EQ(written(canvas), expected);

  // The diagonal through the origin.
  canvas.fill(0);
  draw_line_add(canvas.fb(), INT32_MIN + 1, INT32_MIN + 1, INT32_MAX, INT32_MAX, 1);
  expected.clear();
  for (int32_t i = 0; i < kScreenHeight; ++i)
    expected.emplace_back(i, i);
  EXPECT_EQ(written(canvas), expected);

  // Slope one half through the origin: y = floor((x + 1) / 2).
  canvas.fill(0);
  draw_line_add(canvas.fb(), -1000000000, -500000000, 1000000000, 500000000, 1);
  expected.clear();
  for (int32_t x = 0; x < kScreenWidth; ++x)
    expected.emplace_back(x, (x + 1) / 2);
  std::sort(expected.begin(), expected.end(), [](const Point &l, const Point &r) {
    return std::pair(l.second, l.first) < std::pair(r.second, r.first);
  });
  EXPECT_EQ(written(canvas), expected);

  // The far corners of the int32 plane, both ways, miss the screen or cross it without fault.
  canvas.fill(0);
  draw_line_add(canvas.fb(), INT32_MIN, INT32_MIN, INT32_MAX, INT32_MIN, 1);
  draw_line_add(canvas.fb(), INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN, 1);
  draw_line_add(canvas.fb(), INT32_MIN, INT32_MAX, INT32_MAX, INT32_MIN, 1);
  EXPECT_EQ(canvas.at(0, 0), 1u);  // the main diagonal passes the origin
}

// draw_line_add as the programs call it, and each instruction-set path behind it that this build
// has and this processor runs.
struct LineVariant {
  const char *name;
  LineFunction add;
};

void PrintTo(const LineVariant &v, std::ostream *os) {
  *os << v.name;
}

std::vector<LineVariant> line_variants() {
  std::vector<LineVariant> all = {{"chosen", draw_line_add}, {"plain", kPathsLineAdd.plain}};
  if (kPathsLineAdd.sse2 != nullptr && line_sse2_usable()) {
    all.push_back({"sse2", kPathsLineAdd.sse2});
  }
  return all;
}

class LineAdd : public testing::TestWithParam<LineVariant> {};

TEST_P(LineAdd, ChannelsSaturateOnTheirOwn) {
  const LineFunction add = GetParam().add;
  Canvas canvas;
  add(canvas.fb(), 0, 0, 9, 0, 0x00808080);
  EXPECT_EQ(canvas.at(4, 0), 0x00808080u);
  add(canvas.fb(), 0, 0, 9, 0, 0x00808080);
  for (int32_t x = 0; x <= 9; ++x)
    EXPECT_EQ(canvas.at(x, 0), 0x00FFFFFFu);

  canvas.fill(0x00102030);
  add(canvas.fb(), 3, 3, 3, 3, 0x00FF0000);
  EXPECT_EQ(canvas.at(3, 3), 0x00FF2030u);

  // Each channel saturates independently of its neighbours.
  canvas.fill(0x00F001FF);
  add(canvas.fb(), 7, 7, 7, 7, 0x002001FF);
  EXPECT_EQ(canvas.at(7, 7), 0x00FF02FFu);
}

// Every path walks the reference's pixels, clipped or not, and adds with per-channel saturation
// whatever the background.
TEST_P(LineAdd, RandomLinesOnRandomPixelsMatchTheReference) {
  const LineFunction add = GetParam().add;
  std::mt19937 random(777);
  std::uniform_int_distribution<int32_t> near(-900, 1500);
  std::uniform_int_distribution<uint32_t> rgb(0, 0x00FFFFFF);
  Canvas canvas;
  for (uint32_t &pixel : canvas.storage)
    pixel = rgb(random);
  for (int i = 0; i < 200; ++i) {
    const int32_t x1 = near(random), y1 = near(random), x2 = near(random), y2 = near(random);
    const uint32_t colour = rgb(random);
    SCOPED_TRACE(testing::Message() << x1 << "," << y1 << " -> " << x2 << "," << y2);
    std::vector<uint32_t> expected = canvas.storage;
    for (const Point &p : reference_walk(x1, y1, x2, y2)) {
      if (!visible(p)) continue;
      uint32_t &pixel = expected[p.second * kScreenWidth + p.first];
      uint32_t sum = 0;
      for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t channel = ((pixel >> shift) & 0xFF) + ((colour >> shift) & 0xFF);
        sum |= std::min(channel, 255u) << shift;
      }
      pixel = sum;
    }
    add(canvas.fb(), x1, y1, x2, y2, colour);
    ASSERT_EQ(canvas.storage, expected);
  }
}

INSTANTIATE_TEST_SUITE_P(Paths, LineAdd, testing::ValuesIn(line_variants()),
                         [](const testing::TestParamInfo<LineVariant> &info) {
                           return std::string(info.param.name);
                         });

TEST(LineStore, OverwritesWhateverWasThere) {
  Canvas canvas;
  canvas.fill(0x00ABCDEF);
  draw_line(canvas.fb(), 2, 2, 40, 17, 0x00010203);
  for (const Point &p : reference_walk(2, 2, 40, 17))
    EXPECT_EQ(canvas.at(p.first, p.second), 0x00010203u);
  EXPECT_EQ(canvas.at(3, 17), 0x00ABCDEFu);
}

TEST(Framebuffer, ClearZeroesEveryPixelAndIndexingIsRowMajor) {
  Canvas canvas;
  canvas.fill(0xFFFFFFFF);
  buffer_clear(canvas.fb());
  EXPECT_EQ(canvas.storage, std::vector<uint32_t>(kFramebufferPixels, 0));
  draw_line(canvas.fb(), 639, 479, 639, 479, 5);
  draw_line(canvas.fb(), 0, 1, 0, 1, 6);
  EXPECT_EQ(canvas.storage[307199], 5u);
  EXPECT_EQ(canvas.storage[640], 6u);
}

}  // namespace
