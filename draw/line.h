#pragma once

// Sibling includes resolve alike in the sources and where the headers are installed.
#include "framebuffer.h"

#ifdef __cplusplus
extern "C" {
#endif

// Bresenham lines from (x1, y1) to (x2, y2), both ends included, the second point written last.
// Pixels off the view are skipped; the endpoints may be any int32 values, and the pixels drawn
// are those of the same walk that land on the view, at any size; an empty view draws nothing.
void draw_line(PixelView view, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour);
// Adds the colour channel by channel, each channel saturating at 255.
void draw_line_add(PixelView view, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour);

#ifdef __cplusplus
}

// The same on the 640 x 480 Framebuffer.
void draw_line(Framebuffer &framebuffer, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
               uint32_t colour);
void draw_line_add(Framebuffer &framebuffer, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                   uint32_t colour);
#endif
