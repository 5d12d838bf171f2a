#include <cstddef>

#include "image/crc32.h"
#include "image/png_file.h"

namespace {

constexpr uint32_t kStoredBlockMax = 65535;
// One stored block's bytes, gathered for the check and the write.
uint8_t block_bytes[kStoredBlockMax];

// Bytes out through a buffer, with the running CRC-32 of the current chunk.
struct PngOut {
  std::FILE *file;
  bool ok;
  uint32_t crc;
  size_t used;
  uint8_t buffer[8192];
};

void flush(PngOut &out) {
  if (out.used != 0 && std::fwrite(out.buffer, 1, out.used, out.file) != out.used) out.ok = false;
  out.used = 0;
}

void put(PngOut &out, const uint8_t *bytes, size_t count) {
  out.crc = crc32_add(out.crc, bytes, count);
  for (size_t i = 0; i < count; ++i) {
    out.buffer[out.used++] = bytes[i];
    if (out.used == sizeof out.buffer) flush(out);
  }
}

void put_byte(PngOut &out, uint8_t byte) {
  put(out, &byte, 1);
}

void put_u32(PngOut &out, uint32_t value) {
  const uint8_t bytes[4] = {static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16),
                            static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
  put(out, bytes, 4);
}

// Length and type; the CRC covers the type and the data.
void chunk_begin(PngOut &out, uint32_t length, const char type[4]) {
  put_u32(out, length);
  out.crc = 0xFFFFFFFFu;
  put(out, reinterpret_cast<const uint8_t *>(type), 4);
}

void chunk_end(PngOut &out) {
  put_u32(out, out.crc ^ 0xFFFFFFFFu);
}

// The image data's bytes in order: each row its filter byte (0: none) and its pixels as RGB.
struct RawRows {
  const uint32_t *pixels;
  uint32_t width;
  size_t pitch;
  uint64_t row_bytes;
  uint8_t at(uint64_t position) const {
    const uint64_t row = position / row_bytes, column = position % row_bytes;
    if (column == 0) return 0;
    const uint32_t pixel = pixels[row * pitch + (column - 1) / 3];
    return static_cast<uint8_t>(pixel >> (8 * (2 - (column - 1) % 3)));
  }
};

}  // namespace

bool png_write_stored(std::FILE *file, const uint32_t *pixels, uint32_t width, uint32_t height,
                      size_t pitch) {
  const uint64_t row_bytes = uint64_t{width} * 3 + 1;
  const uint64_t raw = row_bytes * height;
  const uint64_t blocks = raw == 0 ? 1 : (raw + kStoredBlockMax - 1) / kStoredBlockMax;
  const uint64_t zlib_bytes = 2 + raw + 5 * blocks + 4;
  if (width == 0 || height == 0 || zlib_bytes > 0x7FFFFFFFu) return false;

  PngOut out{file, true, 0, 0, {}};
  static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  put(out, kSignature, sizeof kSignature);

  chunk_begin(out, 13, "IHDR");
  put_u32(out, width);
  put_u32(out, height);
  // 8 bits a sample, RGB, deflate, adaptive filtering, no interlace
  const uint8_t header[5] = {8, 2, 0, 0, 0};
  put(out, header, sizeof header);
  chunk_end(out);

  chunk_begin(out, static_cast<uint32_t>(zlib_bytes), "IDAT");
  put_byte(out, 0x78);  // deflate with a 32 KiB window
  put_byte(out, 0x01);  // no dictionary, lowest level; 0x7801 is a multiple of 31
  const RawRows rows{pixels, width, pitch, row_bytes};
  Adler32 adler;
  uint64_t position = 0;
  for (uint64_t block = 0; block < blocks; ++block) {
    const uint32_t length = static_cast<uint32_t>(
        raw - position < kStoredBlockMax ? raw - position : uint64_t{kStoredBlockMax});
    put_byte(out, block + 1 == blocks ? 1 : 0);  // last-block flag, type 0 (stored)
    const uint8_t lengths[4] = {static_cast<uint8_t>(length), static_cast<uint8_t>(length >> 8),
                                static_cast<uint8_t>(~length), static_cast<uint8_t>(~length >> 8)};
    put(out, lengths, sizeof lengths);
    for (uint32_t i = 0; i < length; ++i, ++position)
      block_bytes[i] = rows.at(position);
    adler.add(block_bytes, length);
    put(out, block_bytes, length);
  }
  put_u32(out, adler.value());
  chunk_end(out);

  chunk_begin(out, 0, "IEND");
  chunk_end(out);
  flush(out);
  return out.ok;
}
