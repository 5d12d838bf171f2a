#pragma once

// Sibling includes resolve alike in the sources and where the headers are installed.
#include "framebuffer.h"

// Bresenham lines from (x1, y1) to (x2, y2), both ends included, the second point written last.
// Pixels off the screen are skipped; the endpoints may be any int32 values.
void draw_line(Framebuffer &framebuffer, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
               uint32_t colour);
// Adds the colour channel by channel, each channel saturating at 255.
void draw_line_add(Framebuffer &framebuffer, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                   uint32_t colour);

// The same on a PixelView: the pixels of the same walk that land on the view, with the same
// clipping at any size; an empty view draws nothing.
void draw_line(PixelView view, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour);
void draw_line_add(PixelView view, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour);
