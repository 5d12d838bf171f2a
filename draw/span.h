#pragma once

// Sibling includes resolve alike in the sources and where the headers are installed.
#include "framebuffer.h"

// Solid spans and rectangles. Ends may come in either order and anywhere in int32; each span is
// clipped to the view's width and height once and the visible run is filled with plain stores;
// an empty view draws nothing. Each routine also takes the Framebuffer, in C++.

#ifdef __cplusplus
extern "C" {
#endif

// Row y, columns xa to xb inclusive.
void draw_hline(PixelView view, int32_t xa, int32_t y, int32_t xb, uint32_t colour);
// Column x, rows ya to yb inclusive.
void draw_vline(PixelView view, int32_t x, int32_t ya, int32_t yb, uint32_t colour);
// Outline of the rectangle with corners (x1, y1) and (x2, y2): four spans, each clipped on its
// own, so an edge off the view is dropped rather than moved onto the border.
void draw_box(PixelView view, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour);
// The filled rectangle with corners (x1, y1) and (x2, y2).
void fill_box(PixelView view, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour);

#ifdef __cplusplus
}

void draw_hline(Framebuffer &framebuffer, int32_t xa, int32_t y, int32_t xb, uint32_t colour);
void draw_vline(Framebuffer &framebuffer, int32_t x, int32_t ya, int32_t yb, uint32_t colour);
void draw_box(Framebuffer &framebuffer, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
              uint32_t colour);
void fill_box(Framebuffer &framebuffer, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
              uint32_t colour);
#endif
