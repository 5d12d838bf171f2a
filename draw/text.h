#pragma once

// Text in the built-in bitmap font, from C and C++. Each character is a cell of
// TEXT_CELL_WIDTH x TEXT_CELL_HEIGHT pixels: five columns of dots and a blank one after them;
// capitals stand on rows 1 to 7 of the cell and descenders reach rows 8 and 9. Printable ASCII
// and Latin-1 (U+00A0 to U+00FF) have glyphs; every other code point, controls included, is
// drawn as a box, and so is each malformed piece of UTF-8 (a stray or missing continuation byte,
// an overlong form, a surrogate, a value past U+10FFFF), read as U+FFFD the way Unicode
// recommends: one box for each maximal part of a sequence that could have begun a character.
// One line only: a newline is a control like any other.

// Sibling includes resolve alike in the sources and where the headers are installed.
#include "framebuffer.h"

enum { TEXT_CELL_WIDTH = 6, TEXT_CELL_HEIGHT = 10 };

#ifdef __cplusplus
extern "C" {
#endif

// Draws the NUL-terminated UTF-8 string with the top-left of its first cell at (x, y), one cell
// after another to the right: the dots are stored in the colour, every other pixel is left as it
// was. Clipped to the view like every routine: x and y may be any int32 values, and the cells
// off the view are skipped. A null string or an empty view draws nothing.
void draw_text(PixelView view, int32_t x, int32_t y, const char *utf8, uint32_t colour);
// The width in pixels that draw_text gives the string: TEXT_CELL_WIDTH for each character or
// box, the blank column after the last one included; 0 for a null or empty string, and
// INT32_MAX for one too long to measure in an int32.
int32_t text_width(const char *utf8);

#ifdef __cplusplus
}

// The same on the 640 x 480 Framebuffer.
void draw_text(Framebuffer &framebuffer, int32_t x, int32_t y, const char *utf8, uint32_t colour);
#endif
