#include "draw/text.h"

#include <cstddef>
#include <limits>

#include "draw/font.h"
#include "draw/surface.h"

static_assert(kFontCellWidth == TEXT_CELL_WIDTH && kFontCellHeight == TEXT_CELL_HEIGHT);

namespace {

constexpr uint32_t kReplacement = 0xFFFD;

// The range the second byte of a sequence may take after each lead byte, so that overlong forms,
// surrogates and values past U+10FFFF are refused at the byte that makes them so.
struct Lead {
  uint8_t length;
  uint8_t low, high;
};
constexpr Lead lead_of(uint8_t byte) {
  if (byte < 0x80) return {1, 0, 0};
  if (byte < 0xC2) return {0, 0, 0};
  if (byte < 0xE0) return {2, 0x80, 0xBF};
  if (byte == 0xE0) return {3, 0xA0, 0xBF};
  if (byte == 0xED) return {3, 0x80, 0x9F};
  if (byte < 0xF0) return {3, 0x80, 0xBF};
  if (byte == 0xF0) return {4, 0x90, 0xBF};
  if (byte < 0xF4) return {4, 0x80, 0xBF};
  if (byte == 0xF4) return {4, 0x80, 0x8F};
  return {0, 0, 0};
}

// The code point at text, which is not at its end, and text moved past it. A malformed
// sequence is U+FFFD and ends before the first byte that does not continue it, so that byte (a
// NUL among them) is read again as the start of what follows.
uint32_t next_code_point(const unsigned char *&text) {
  const Lead lead = lead_of(*text);
  if (lead.length == 1) return *text++;
  if (lead.length == 0) {
    ++text;
    return kReplacement;
  }
  uint32_t code = *text++ & (0x7Fu >> lead.length);
  for (uint8_t i = 1; i < lead.length; ++i, ++text) {
    const uint8_t low = i == 1 ? lead.low : 0x80, high = i == 1 ? lead.high : 0xBF;
    if (*text < low || *text > high) return kReplacement;
    code = code << 6 | (*text & 0x3Fu);
  }
  return code;
}

// One glyph with its left edge at x, the rows first to last of the cell being on the surface.
template <class Surface>
void glyph(const Surface &surface, int64_t x, int32_t y, int32_t first, int32_t last,
           const uint8_t *rows, uint32_t colour) {
  for (int32_t row = first; row <= last; ++row) {
    const uint32_t dots = rows[row];
    if (dots == 0) continue;
    uint32_t *line = surface_at(surface, 0, y + row);
    for (int32_t column = 0; column < kFontDots; ++column) {
      const int64_t at = x + column;
      if ((dots & (0x10u >> column)) != 0 && at >= 0 && at < surface.width) line[at] = colour;
    }
  }
}

template <class Surface>
void text(const Surface &surface, int32_t x, int32_t y, const char *utf8, uint32_t colour) {
  if (!surface_usable(surface) || utf8 == nullptr) return;
  if (y >= surface.height || static_cast<int64_t>(y) + kFontCellHeight <= 0) return;
  const int32_t first = y < 0 ? -y : 0;
  // In 64 bits, for a view as tall as INT32_MAX above a y below 0.
  const int64_t below = int64_t{surface.height} - y;
  const int32_t last = static_cast<int32_t>(below < kFontCellHeight ? below : kFontCellHeight) - 1;
  const unsigned char *at = reinterpret_cast<const unsigned char *>(utf8);
  // 64 bits: the pen passes INT32_MAX on a long string that starts near it.
  for (int64_t pen = x; *at != 0 && pen < surface.width; pen += kFontCellWidth) {
    const uint32_t code = next_code_point(at);
    if (pen + kFontDots > 0) glyph(surface, pen, y, first, last, font_glyph(code), colour);
  }
}

}  // namespace

void draw_text(PixelView view, int32_t x, int32_t y, const char *utf8, uint32_t colour) {
  text(view, x, y, utf8, colour);
}

void draw_text(Framebuffer &framebuffer, int32_t x, int32_t y, const char *utf8, uint32_t colour) {
  text(surface_of(framebuffer), x, y, utf8, colour);
}

int32_t text_width(const char *utf8) {
  if (utf8 == nullptr) return 0;
  constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
  const unsigned char *at = reinterpret_cast<const unsigned char *>(utf8);
  int64_t width = 0;
  while (*at != 0) {
    next_code_point(at);
    width += kFontCellWidth;
    if (width > kMax) return static_cast<int32_t>(kMax);
  }
  return static_cast<int32_t>(width);
}
