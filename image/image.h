#pragma once

// PNG files into pixels 0x00RRGGBB and back, in plain C. The decoder and the encoder are the
// library's own on every target (see docs/library.md for why). Nothing is allocated: the caller
// owns every buffer, and the decoder's working memory (about 340 KiB) is module storage, so one
// thread at a time calls these functions.
#include <stddef.h>
#include <stdint.h>

// The drawing library's PixelView, a plain struct: nothing of that library is linked for it.
#include "../draw/framebuffer.h"

#ifdef __cplusplus
extern "C" {
#endif

// The widest and tallest image read or written: 16384 pixels each way, so that a file can never
// ask for more than 1 GiB of pixels, nor more work than its pixels take.
enum { IMAGE_MAX_SIDE = 16384 };

// Every function's result: IMAGE_OK or the first fault found. image_error_text names each.
enum ImageStatus {
  IMAGE_OK = 0,
  IMAGE_ERROR_ARGUMENT,   // a null pointer, or a view or size of no pixels
  IMAGE_ERROR_OPEN,       // the file would not open (errno says why)
  IMAGE_ERROR_READ,       // reading failed part way (errno says why)
  IMAGE_ERROR_WRITE,      // the file could not be written (errno says why); nothing left behind
  IMAGE_ERROR_NOT_PNG,    // no PNG signature
  IMAGE_ERROR_TRUNCATED,  // the file ends before its last chunk, IEND
  IMAGE_ERROR_CRC,        // a chunk's CRC-32 does not match its bytes
  IMAGE_ERROR_HEADER,     // IHDR missing, misplaced or with values PNG does not define
  IMAGE_ERROR_CHUNK,      // a chunk too long, misplaced, repeated, or unknown and critical
  IMAGE_ERROR_TOO_LARGE,  // wider or taller than IMAGE_MAX_SIDE
  IMAGE_ERROR_CAPACITY,   // the pixel buffer holds fewer than width x height pixels
  IMAGE_ERROR_PALETTE,    // palette or transparency missing, of a wrong size, or an index past it
  IMAGE_ERROR_ZLIB,       // the zlib stream's header or Adler-32 is wrong
  IMAGE_ERROR_DEFLATE,    // a bad deflate block: its type, stored length or Huffman codes
  IMAGE_ERROR_DISTANCE,   // a deflate match reaching back before the data's start
  IMAGE_ERROR_DATA        // the image data of another length than the image's, or a bad filter
};

// What a status means, in a short English phrase (never NULL; "unknown status" for a value
// that is none of the above).
const char *image_error_text(int32_t status);

// Reads only the file's signature and header: its width and height, both set on IMAGE_OK alone.
int32_t image_png_size(const char *path, int32_t *width, int32_t *height);

// Decodes the whole file into pixels[y * width + x], 0x00RRGGBB, rows back to back; capacity
// counts pixels. Every bit depth, colour type and interlace of PNG is read: samples of 16 bits
// are rounded to 8, grey levels of 1, 2 and 4 bits spread over 0 to 255, and alpha (an alpha
// channel, or tRNS) is composited on black, so that a fully transparent pixel is 0. Width and
// height are set once the header has been read, also when IMAGE_ERROR_CAPACITY (or a later
// fault) is returned; on a fault the pixels may hold part of the image.
int32_t image_load_png(const char *path, uint32_t *pixels, size_t capacity, int32_t *width,
                       int32_t *height);

// The same from a PNG file's bytes in memory.
int32_t image_png_size_memory(const void *data, size_t size, int32_t *width, int32_t *height);
int32_t image_load_png_memory(const void *data, size_t size, uint32_t *pixels, size_t capacity,
                              int32_t *width, int32_t *height);

// Writes width x height pixels 0x00RRGGBB (pixel (x, y) at pixels[y * pitch + x]) to path as an
// 8-bit RGB PNG, through a temporary file beside it that is renamed into place, so that the file
// at path is either the old one or the whole new one; on IMAGE_ERROR_WRITE errno says why and
// nothing is left behind. A null pointer, a width or height under 1 or a pitch under the width:
// IMAGE_ERROR_ARGUMENT; a side over IMAGE_MAX_SIDE: IMAGE_ERROR_TOO_LARGE.
int32_t image_save_png_pixels(const char *path, const uint32_t *pixels, int32_t width,
                              int32_t height, int32_t pitch);

// The same for a view of the drawing library; an empty view is IMAGE_ERROR_ARGUMENT.
int32_t image_save_png(const char *path, PixelView view);

#ifdef __cplusplus
}
#endif
