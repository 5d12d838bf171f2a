#pragma once

// Plain C functions and types: a C program can convert rows as well.
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// The bit count and the colour masks of a display surface; the alpha mask plays no part.
typedef struct PixelFormat {
  uint32_t bit_count;
  uint32_t red_mask;
  uint32_t green_mask;
  uint32_t blue_mask;
} PixelFormat;

// Writes one surface row: count framebuffer pixels 0x00RRGGBB from source into exactly
// count * bit_count / 8 bytes at destination, little-endian, nothing outside them. Neither
// address needs any alignment. Stateless.
typedef void (*RowConverter)(const uint32_t *source, uint8_t *destination, uint32_t count);

// The converter for an exactly matching format, or a null pointer.
RowConverter converter_select(PixelFormat format);

// Copies byte_count bytes; the count is a size so that count * 4 of a long row cannot wrap.
void block_copy(void *destination, const void *source, size_t byte_count);

void convert_rgb32(const uint32_t *source, uint8_t *destination, uint32_t count);
void convert_bgr32(const uint32_t *source, uint8_t *destination, uint32_t count);
void convert_rgb24(const uint32_t *source, uint8_t *destination, uint32_t count);
void convert_bgr24(const uint32_t *source, uint8_t *destination, uint32_t count);
void convert_rgb565(const uint32_t *source, uint8_t *destination, uint32_t count);
void convert_bgr565(const uint32_t *source, uint8_t *destination, uint32_t count);
void convert_rgb555(const uint32_t *source, uint8_t *destination, uint32_t count);
void convert_bgr555(const uint32_t *source, uint8_t *destination, uint32_t count);

#ifdef __cplusplus
}
#endif
