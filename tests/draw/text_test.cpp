// Text in the built-in font: one cell per character and per malformed piece of UTF-8, a glyph of
// its own for every printable ASCII and Latin-1 character, the box for the rest, and the same
// clipping as every other routine.

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "draw/framebuffer.h"
#include "draw/text.h"
#include "tests/draw/screen.h"

namespace {

using Image = std::vector<uint32_t>;
constexpr uint32_t kInk = 0x00FFFFFFu;
const char *const kBox = "\x01";

// The string drawn unclipped at (0, 0) of an image just wide enough for it, on the background.
Image drawn(const char *text, int32_t cells) {
  const int32_t width = cells * TEXT_CELL_WIDTH;
  Image pixels(static_cast<size_t>(width) * TEXT_CELL_HEIGHT, kBackground);
  draw_text(pixel_view(pixels, width, TEXT_CELL_HEIGHT), 0, 0, text, kInk);
  return pixels;
}

// Cell `cell` of an image of `cells` cells.
Image cell_of(const Image &pixels, int32_t cells, int32_t cell) {
  Image one;
  for (int32_t y = 0; y < TEXT_CELL_HEIGHT; ++y) {
    const auto row = pixels.begin() + (y * cells + cell) * TEXT_CELL_WIDTH;
    one.insert(one.end(), row, row + TEXT_CELL_WIDTH);
  }
  return one;
}

TEST(TextWidth, IsOneCellForEachCharacterAndEachMalformedPiece) {
  struct Case {
    const char *text;
    int32_t cells;
  };
  const Case cases[] = {
      {nullptr, 0},
      {"", 0},
      {"Score 12", 8},
      {"h\xC3\xA9llo", 5},      // é in two bytes
      {"\xE2\x82\xAC", 1},      // U+20AC, beyond Latin-1
      {"\xF0\x9F\x98\x80", 1},  // U+1F600
      {"\xF4\x8F\xBF\xBF", 1},  // U+10FFFF, the last there is
      {"\xFF", 1},              // never a lead byte
      {"\x80\x80", 2},          // continuations with no lead
      {"\xE2\x82", 1},          // cut short by the end
      {"\xE2\x82"
       "A",
       2},                      // cut short by a character, which is read again
      {"\xC0\xAF", 2},          // an overlong '/'
      {"\xE0\x80\x80", 3},      // an overlong NUL
      {"\xED\xA0\x80", 3},      // a surrogate
      {"\xF4\x90\x80\x80", 4},  // past U+10FFFF
      {"\xF0\x9F\x98", 1},      // three of four
      {"a\nb\tc", 5},           // controls are characters like any other
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text == nullptr ? "null" : c.text);
    EXPECT_EQ(text_width(c.text), c.cells * TEXT_CELL_WIDTH);
  }
}

// Each string's cells are those of the characters listed, one by one.
TEST(DrawText, DrawsEachPieceInACellOfItsOwn) {
  struct Case {
    const char *text;
    std::vector<const char *> cells;
  };
  const Case cases[] = {
      {"Hi!", {"H", "i", "!"}},
      {"A\xE2\x82"
       "B",
       {"A", kBox, "B"}},
      {"\xC3"
       "A",
       {kBox, "A"}},
      {"\xE0\x80\x80", {kBox, kBox, kBox}},
      {"\xF0\x9F\x98\x80?", {kBox, "?"}},
      {"\xED\x9F\xBF.", {kBox, "."}},  // U+D7FF, the last before the surrogates
      {"x\xC3\xA9x", {"x", "\xC3\xA9", "x"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    const int32_t cells = static_cast<int32_t>(c.cells.size());
    ASSERT_EQ(text_width(c.text), cells * TEXT_CELL_WIDTH);
    // One cell more than needed: nothing may be drawn past the last.
    const Image whole = drawn(c.text, cells + 1);
    for (int32_t i = 0; i < cells; ++i)
      EXPECT_EQ(cell_of(whole, cells + 1, i), drawn(c.cells[i], 1)) << "cell " << i;
    EXPECT_EQ(cell_of(whole, cells + 1, cells),
              Image(TEXT_CELL_WIDTH * TEXT_CELL_HEIGHT, kBackground));
  }
}

// Everything that has no glyph, and every malformed piece, is the one box.
TEST(DrawText, AnythingWithoutAGlyphIsTheBox) {
  const Image box = drawn(kBox, 1);
  EXPECT_NE(box, drawn(" ", 1));
  for (const char *text : {"\x1F", "\x7F", "\xC2\x80", "\xC2\x9F", "\xC4\x80", "\xE2\x82\xAC",
                           "\xEF\xBF\xBD", "\xFF", "\xFE", "\x80", "\xC1\xBF"}) {
    SCOPED_TRACE(testing::PrintToString(std::string(text)));
    EXPECT_EQ(drawn(text, 1), box);
  }
}

// Every printable ASCII and Latin-1 character has a glyph of its own (the two spaces alike, and
// blank) within the five columns of its cell; capitals and digits stand on rows 1 to 7, and the
// descenders reach below them.
TEST(Font, EveryCharacterHasAGlyphOfItsOwnInsideItsCell) {
  std::vector<uint32_t> codes;
  for (uint32_t code = 0x20; code < 0x7F; ++code)
    codes.push_back(code);
  for (uint32_t code = 0xA0; code < 0x100; ++code)
    codes.push_back(code);
  const Image box = drawn(kBox, 1);
  const Image blank(TEXT_CELL_WIDTH * TEXT_CELL_HEIGHT, kBackground);
  std::vector<Image> glyphs;
  for (const uint32_t code : codes) {
    const std::string utf8 = code < 0x80 ? std::string(1, static_cast<char>(code))
                                         : std::string{static_cast<char>(0xC0 | code >> 6),
                                                       static_cast<char>(0x80 | (code & 0x3F))};
    glyphs.push_back(drawn(utf8.c_str(), 1));
  }
  auto dots_in_row = [](const Image &glyph, int32_t row) {
    int32_t dots = 0;
    for (int32_t x = 0; x < TEXT_CELL_WIDTH; ++x)
      dots += glyph[row * TEXT_CELL_WIDTH + x] == kInk;
    return dots;
  };
  for (size_t i = 0; i < codes.size(); ++i) {
    const uint32_t code = codes[i];
    SCOPED_TRACE(testing::Message() << "U+" << std::hex << code);
    EXPECT_NE(glyphs[i], box);
    EXPECT_EQ(glyphs[i] == blank, code == 0x20 || code == 0xA0);
    for (size_t j = 0; j < i; ++j) {
      if (codes[j] == 0x20 && code == 0xA0) continue;
      EXPECT_NE(glyphs[i], glyphs[j]) << "the same as U+" << std::hex << codes[j];
    }
    for (int32_t y = 0; y < TEXT_CELL_HEIGHT; ++y)
      EXPECT_EQ(glyphs[i][y * TEXT_CELL_WIDTH + TEXT_CELL_WIDTH - 1], kBackground);
    if ((code >= 'A' && code <= 'Z') || (code >= '0' && code <= '9')) {
      EXPECT_EQ(dots_in_row(glyphs[i], 0) + dots_in_row(glyphs[i], 8) + dots_in_row(glyphs[i], 9),
                0);
      EXPECT_GT(dots_in_row(glyphs[i], 1), 0);
      EXPECT_GT(dots_in_row(glyphs[i], 7), 0);
    }
    if (std::string("gjpqy").find(static_cast<char>(code)) != std::string::npos) {
      EXPECT_GT(dots_in_row(glyphs[i], 8), 0);
    }
  }
}

// A view of 20 x 14 with a gap after each row, against the same string drawn unclipped: at every
// position, the pixels inside are the unclipped ones that land there and the gap keeps its value.
TEST(DrawText, ClipsToTheViewAtAnyPosition) {
  const char *const text = "W\xC3\xA6g|";
  constexpr int32_t kCells = 4;
  const Image reference = drawn(text, kCells);
  constexpr int32_t kWidth = 20, kHeight = 14, kPitch = 23;
  constexpr uint32_t kGap = 0x00123456u;
  struct Position {
    int32_t x, y;
  };
  const Position positions[] = {
      {0, 0},  {-3, -4}, {-23, 0}, {-24, 0},       {17, 9},        {19, 13},       {20, 0},
      {0, 14}, {5, -9},  {5, -10}, {INT32_MIN, 0}, {INT32_MAX, 2}, {2, INT32_MIN}, {2, INT32_MAX}};
  for (const Position p : positions) {
    SCOPED_TRACE(testing::Message() << p.x << ", " << p.y);
    Image pixels(kHeight * kPitch, kGap);
    for (int32_t y = 0; y < kHeight; ++y)
      std::fill_n(pixels.begin() + y * kPitch, kWidth, kBackground);
    draw_text(pixel_view(pixels, kWidth, kHeight, kPitch), p.x, p.y, text, kInk);
    int misses = 0;
    for (int32_t y = 0; y < kHeight; ++y) {
      for (int32_t x = 0; x < kPitch; ++x) {
        const int64_t u = int64_t{x} - p.x, v = int64_t{y} - p.y;
        uint32_t want = x < kWidth ? kBackground : kGap;
        if (x < kWidth && u >= 0 && u < kCells * TEXT_CELL_WIDTH && v >= 0 && v < TEXT_CELL_HEIGHT)
          want = reference[v * kCells * TEXT_CELL_WIDTH + u];
        misses += pixels[y * kPitch + x] != want;
      }
    }
    EXPECT_EQ(misses, 0);
  }
}

TEST(DrawText, LeavesAnEmptyViewOrANullStringAlone) {
  Image pixels(64, kBackground);
  for (const PixelView view :
       {PixelView{nullptr, 8, 8, 8}, PixelView{pixels.data(), 0, 8, 8},
        PixelView{pixels.data(), 8, -1, 8}, PixelView{pixels.data(), 8, 8, 7}})
    draw_text(view, 0, 0, "##", kInk);
  draw_text(pixel_view(pixels, 8, 8), 0, 0, nullptr, kInk);
  EXPECT_EQ(pixels, Image(64, kBackground));
}

// The Framebuffer's form draws what its view does, clipped at the screen's right and bottom.
TEST(DrawText, OnTheFramebufferAsOnItsView) {
  auto screen = make_screen();
  auto viewed = make_screen();
  for (const int32_t x : {-2, 300, 634}) {
    draw_text(screen->pixels, x, 473, "Tq\xC3\x9F", kInk);
    draw_text(pixel_view(viewed->pixels), x, 473, "Tq\xC3\x9F", kInk);
  }
  EXPECT_TRUE(screen_matches(
      screen->pixels, [&](int32_t x, int32_t y) { return viewed->pixels[y * kScreenWidth + x]; }));
  EXPECT_NE(at(screen->pixels, 634, 474), kBackground);  // the T's bar
}

}  // namespace
