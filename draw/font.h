#pragma once

// The built-in bitmap font: one cell of 6 x 10 pixels a character, five columns of dots and a
// sixth left blank as the gap to the next. Not installed; text.h is what users see.

#include <cstdint>

inline constexpr int32_t kFontCellWidth = 6;
inline constexpr int32_t kFontCellHeight = 10;
inline constexpr int32_t kFontDots = 5;

// The glyph's ten rows, the top row first and the leftmost dot in bit 4: printable ASCII and
// U+00A0 to U+00FF have glyphs of their own, every other code point (controls, U+FFFD and all
// beyond Latin-1) the box.
const uint8_t *font_glyph(uint32_t code_point);
