#include "present/convert.h"
#include "present/convert_pixel.h"

void block_copy(void *destination, const void *source, size_t byte_count) {
  auto *to = static_cast<uint8_t *>(destination);
  const auto *from = static_cast<const uint8_t *>(source);
  for (size_t i = 0; i < byte_count; ++i)
    to[i] = from[i];
}

void convert_rgb32(const uint32_t *source, uint8_t *destination, uint32_t count) {
  block_copy(destination, source, size_t{count} * 4);
}

void convert_bgr32(const uint32_t *source, uint8_t *destination, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i)
    store32(destination + 4 * size_t{i}, pixel_bgr32(pixel_load(source, i)));
}
