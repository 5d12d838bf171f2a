#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// PNG's CRC-32 (the polynomial 0xEDB88320, reflected), by a table built at compile time.
namespace crc32_detail {
constexpr std::array<uint32_t, 256> table() {
  std::array<uint32_t, 256> entries{};
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    for (int k = 0; k < 8; ++k)
      c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    entries[n] = c;
  }
  return entries;
}
inline constexpr std::array<uint32_t, 256> kTable = table();
}  // namespace crc32_detail

// A running CRC starts at 0xFFFFFFFF and ends XORed with it.
inline uint32_t crc32_add(uint32_t crc, const uint8_t *bytes, size_t count) {
  for (size_t i = 0; i < count; ++i)
    crc = crc32_detail::kTable[(crc ^ bytes[i]) & 0xFF] ^ (crc >> 8);
  return crc;
}

// Adler-32, zlib's check of the data it carries; sums reduced every 5552 bytes, the most that
// cannot overflow 32 bits.
struct Adler32 {
  uint32_t a = 1, b = 0;
  void add(const uint8_t *bytes, size_t count) {
    while (count > 0) {
      const size_t run = count < 5552 ? count : 5552;
      for (size_t i = 0; i < run; ++i) {
        a += bytes[i];
        b += a;
      }
      a %= 65521;
      b %= 65521;
      bytes += run;
      count -= run;
    }
  }
  uint32_t value() const { return (b << 16) | a; }
};
