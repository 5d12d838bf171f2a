#include "present/convert.h"
#include "present/convert_pixel.h"

void convert_rgb24(const uint32_t *source, uint8_t *destination, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i)
    store24(destination + 3 * size_t{i}, pixel_load(source, i));
}

void convert_bgr24(const uint32_t *source, uint8_t *destination, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i)
    store24(destination + 3 * size_t{i}, pixel_bgr32(pixel_load(source, i)));
}
