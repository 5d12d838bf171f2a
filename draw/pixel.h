#pragma once

// Sibling includes resolve alike in the sources and where the headers are installed.
#include "framebuffer.h"

#ifdef __cplusplus
extern "C" {
#endif

// On a PixelView, from C and C++. buffer_copy copies the top-left rectangle the two views have
// in common (the smaller width by the smaller height); two views of one pitch may overlap (a view
// scrolled within itself), and the copy is then the source as it was before the call. draw_pixel
// stores the colour at (x, y) but leaves the view's outermost columns and rows alone. buffer_blur
// runs over rows 1 to height - 2 of the view in the order of the Framebuffer's linear pass below,
// the image's pixels taken as one sequence: a row's first pixel has the last of the row above as
// its left neighbour, its last pixel the first of the row below as its right one; a view under 3
// rows is left alone.
void buffer_copy(PixelView destination, PixelView source);
void draw_pixel(PixelView view, int32_t x, int32_t y, uint32_t colour);
void buffer_blur(PixelView view);

#ifdef __cplusplus
}

// Copies all 307200 pixels of source into destination; the two may be the same array.
void buffer_copy(Framebuffer &destination, const Framebuffer &source);
// Stores the colour at (x, y) inside columns 1 to 638 and rows 1 to 478; the outermost frame of
// the screen is never written.
void draw_pixel(Framebuffer &framebuffer, int32_t x, int32_t y, uint32_t colour);
// In-place four-neighbour average in linear element order, rows of 640: each element from 640 to
// size - 641 becomes the sum of its quartered neighbours i - 1, i + 1, i + 640 and i - 640, the
// first and last of them already blurred in this pass. Arrays under 1281 elements are left alone.
void buffer_blur(std::span<uint32_t> pixels);
#endif
