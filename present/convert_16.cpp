#include "present/convert.h"
#include "present/convert_pixel.h"

void convert_rgb565(const uint32_t *source, uint8_t *destination, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i)
    store16(destination + 2 * size_t{i}, pixel_rgb565(pixel_load(source, i)));
}

void convert_bgr565(const uint32_t *source, uint8_t *destination, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i)
    store16(destination + 2 * size_t{i}, pixel_bgr565(pixel_load(source, i)));
}

void convert_rgb555(const uint32_t *source, uint8_t *destination, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i)
    store16(destination + 2 * size_t{i}, pixel_rgb555(pixel_load(source, i)));
}

void convert_bgr555(const uint32_t *source, uint8_t *destination, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i)
    store16(destination + 2 * size_t{i}, pixel_bgr555(pixel_load(source, i)));
}
