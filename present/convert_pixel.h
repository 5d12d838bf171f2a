#pragma once

// One pixel of each surface layout, and unaligned little-endian access to rows. The block paths
// must give exactly these results; the tails and the plain build use them directly.

#include <cstddef>
#include <cstdint>
#include <cstring>

inline uint32_t pixel_load(const uint32_t *source, uint32_t index) {
  uint32_t pixel;
  std::memcpy(&pixel, reinterpret_cast<const uint8_t *>(source) + 4 * size_t{index}, 4);
  return pixel;
}

inline void store16(uint8_t *destination, uint32_t value) {
  destination[0] = static_cast<uint8_t>(value);
  destination[1] = static_cast<uint8_t>(value >> 8);
}

inline void store24(uint8_t *destination, uint32_t value) {
  destination[0] = static_cast<uint8_t>(value);
  destination[1] = static_cast<uint8_t>(value >> 8);
  destination[2] = static_cast<uint8_t>(value >> 16);
}

inline void store32(uint8_t *destination, uint32_t value) {
  destination[0] = static_cast<uint8_t>(value);
  destination[1] = static_cast<uint8_t>(value >> 8);
  destination[2] = static_cast<uint8_t>(value >> 16);
  destination[3] = static_cast<uint8_t>(value >> 24);
}

// The low Bytes bytes of value, low byte first.
template <size_t Bytes>
void store_pixel(uint8_t *destination, uint32_t value) {
  static_assert(Bytes >= 2 && Bytes <= 4);
  if constexpr (Bytes == 2) store16(destination, value);
  if constexpr (Bytes == 3) store24(destination, value);
  if constexpr (Bytes == 4) store32(destination, value);
}

inline uint32_t pixel_rgb32(uint32_t p) {
  return p;
}

// Red and blue exchanged, green kept, the top byte cleared: 0x00BBGGRR.
inline uint32_t pixel_bgr32(uint32_t p) {
  return ((p >> 16) & 0xFF) | (p & 0xFF00) | ((p & 0xFF) << 16);
}

inline uint32_t pixel_rgb565(uint32_t p) {
  return ((p >> 8) & 0xF800) | ((p >> 5) & 0x07E0) | ((p >> 3) & 0x001F);
}

inline uint32_t pixel_bgr565(uint32_t p) {
  return ((p << 8) & 0xF800) | ((p >> 5) & 0x07E0) | ((p >> 19) & 0x001F);
}

inline uint32_t pixel_rgb555(uint32_t p) {
  return ((p >> 9) & 0x7C00) | ((p >> 6) & 0x03E0) | ((p >> 3) & 0x001F);
}

inline uint32_t pixel_bgr555(uint32_t p) {
  return ((p << 7) & 0x7C00) | ((p >> 6) & 0x03E0) | ((p >> 19) & 0x001F);
}
