#pragma once

#include <cstdint>
#include <cstdio>

// A PNG writer for where no PNG library is at hand: the image data goes into stored (not
// compressed) deflate blocks, which every PNG reader takes. Writes width x height 8-bit RGB
// pixels (rows of width * 3 bytes, back to back) to file; false when a write fails.
bool png_write_stored(std::FILE *file, const uint8_t *rgb, uint32_t width, uint32_t height);
