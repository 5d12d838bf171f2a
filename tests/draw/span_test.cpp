/*
 * Checks the clipping of horizontal and vertical lines, box outlines and filled boxes from one
 * table. Each row holds a shape, its coordinates and the rectangles that must change; the test
 * draws the shape on a fresh screen and compares all pixels, so both missing and extra ones fail.
 * An empty rectangle list means that the screen must stay as it was.
 */
#include "draw/span.h"

#include <cstdint>
#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "screen.h"

namespace {

constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr uint32_t kColour = 0x00123456u;

enum class Shape { kHline, kVline, kBox, kFill };

struct Rect {
  int32_t x0, y0, x1, y1;  // inclusive
};

struct SpanCase {
  const char *name;
  Shape shape;
  int32_t a, b, c, d;         // the routine's coordinates, in its own argument order
  std::vector<Rect> written;  // exactly the pixels that must change
};

// A failure names the case by its row, not by the bytes of the record.
void PrintTo(const SpanCase &c, std::ostream *os) {
  *os << c.name;
}

// The coordinates mean different things by shape: a, b, c are x, y, x for kHline but x, y, y for
// kVline, and d is read only by the two box shapes.
void draw(Framebuffer &fb, const SpanCase &c) {
  switch (c.shape) {
    case Shape::kHline:
      draw_hline(fb, c.a, c.b, c.c, kColour);
      break;
    case Shape::kVline:
      draw_vline(fb, c.a, c.b, c.c, kColour);
      break;
    case Shape::kBox:
      draw_box(fb, c.a, c.b, c.c, c.d, kColour);
      break;
    case Shape::kFill:
      fill_box(fb, c.a, c.b, c.c, c.d, kColour);
      break;
  }
}

// Ends may come in either order and may lie at the int32 limits, where a plain end - start would
// overflow. An outline edge that is off the screen disappears instead of moving to the border: the
// box from x = -5 to 20 leaves column 0 undrawn between rows 10 and 30, while its top and bottom
// edges start at column 0.
const SpanCase kCases[] = {
    {"hline_reversed_past_both_edges", Shape::kHline, 700, 10, -50, 0, {{0, 10, 639, 10}}},
    {"hline_row_480", Shape::kHline, 0, 480, 639, 0, {}},
    {"hline_row_minus_1", Shape::kHline, 0, -1, 639, 0, {}},
    {"hline_row_479", Shape::kHline, 0, 479, 639, 0, {{0, 479, 639, 479}}},
    {"hline_one_pixel", Shape::kHline, 5, 5, 5, 0, {{5, 5, 5, 5}}},
    {"hline_right_of_screen", Shape::kHline, 640, 5, 900, 0, {}},
    {"hline_left_of_screen", Shape::kHline, -900, 5, -1, 0, {}},
    {"hline_int32_extremes", Shape::kHline, kMax, 3, kMin, 0, {{0, 3, 639, 3}}},
    {"hline_both_ends_int32_max", Shape::kHline, kMax, 3, kMax, 0, {}},
    {"hline_row_int32_min", Shape::kHline, 0, kMin, 639, 0, {}},
    {"vline_one_pixel", Shape::kVline, 5, 5, 5, 0, {{5, 5, 5, 5}}},
    {"vline_column_640", Shape::kVline, 640, 0, 479, 0, {}},
    {"vline_column_minus_1", Shape::kVline, -1, 0, 479, 0, {}},
    {"vline_past_both_edges", Shape::kVline, 639, -100, 800, 0, {{639, 0, 639, 479}}},
    {"vline_int32_extremes", Shape::kVline, 2, kMax, kMin, 0, {{2, 0, 2, 479}}},
    {"vline_below_screen", Shape::kVline, 2, 480, kMax, 0, {}},
    {"fill_reversed_corners", Shape::kFill, 10, 10, -10, -10, {{0, 0, 10, 10}}},
    {"fill_ordered_corners", Shape::kFill, -10, -10, 10, 10, {{0, 0, 10, 10}}},
    {"fill_right_of_screen", Shape::kFill, 640, 0, 700, 10, {}},
    {"fill_above_screen", Shape::kFill, 0, -20, 10, -1, {}},
    {"fill_bottom_right_corner", Shape::kFill, 700, 500, 630, 470, {{630, 470, 639, 479}}},
    {"fill_full_width_rows", Shape::kFill, -1, 5, 640, 6, {{0, 5, 639, 6}}},
    {"fill_int32_extremes", Shape::kFill, kMin, kMax, kMax, kMin, {{0, 0, 639, 479}}},
    {"box_left_edge_off_screen",
     Shape::kBox,
     -5,
     10,
     20,
     30,
     {{0, 10, 20, 10}, {0, 30, 20, 30}, {20, 10, 20, 30}}},
    {"box_one_pixel", Shape::kBox, 7, 7, 7, 7, {{7, 7, 7, 7}}},
    {"box_reversed_corners",
     Shape::kBox,
     9,
     8,
     2,
     3,
     {{2, 3, 9, 3}, {2, 8, 9, 8}, {2, 3, 2, 8}, {9, 3, 9, 8}}},
    {"box_int32_extremes_all_edges_off", Shape::kBox, kMin, kMin, kMax, kMax, {}},
    {"box_rows_on_columns_off",
     Shape::kBox,
     kMin,
     0,
     kMax,
     479,
     {{0, 0, 639, 0}, {0, 479, 639, 479}}},
};

class SpanTest : public ::testing::TestWithParam<SpanCase> {};

TEST_P(SpanTest, WritesExactlyTheClippedPixels) {
  const SpanCase &c = GetParam();
  auto screen = make_screen();
  draw(screen->pixels, c);
  EXPECT_TRUE(screen_matches(screen->pixels, [&](int32_t x, int32_t y) {
    // The rectangles may overlap, as at the corners of a box, because a pixel counts as written
    // once any one of them holds it.
    for (const Rect &r : c.written) {
      if (x >= r.x0 && x <= r.x1 && y >= r.y0 && y <= r.y1) return kColour;
    }
    return kBackground;
  }));
}

// The row's name becomes part of the test's name, so it has to be unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, SpanTest, ::testing::ValuesIn(kCases),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
