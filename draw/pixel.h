#pragma once

#include <cstdint>
#include <span>

// Sibling includes resolve alike in the sources and where the headers are installed.
#include "framebuffer.h"

// Copies all 307200 pixels of source into destination; the two may be the same array.
void buffer_copy(Framebuffer &destination, const Framebuffer &source);
// Stores the colour at (x, y) inside columns 1 to 638 and rows 1 to 478; the outermost frame of
// the screen is never written.
void draw_pixel(Framebuffer &framebuffer, int32_t x, int32_t y, uint32_t colour);
// In-place four-neighbour average in linear element order, rows of 640: each element from 640 to
// size - 641 becomes the sum of its quartered neighbours i - 1, i + 1, i + 640 and i - 640, the
// first and last of them already blurred in this pass. Arrays under 1281 elements are left alone.
void buffer_blur(std::span<uint32_t> pixels);
