// The PNG writer: 8-bit RGB, rows unfiltered, the data compressed with LZ77 matches under the
// fixed Huffman codes of deflate. Matches are looked for where pictures repeat themselves most
// (the pixel before, the row above) and at the last place the same three bytes were seen; that
// is all, so writing costs little more than copying, and the flat areas and repeated rows of
// screens and sprites shrink to a few bits a run.
#include <cstddef>
#include <cstring>

#include "image/crc32.h"
#include "image/deflate_tables.h"
#include "image/png_file.h"

namespace {

constexpr size_t kWindow = 32768;
constexpr uint32_t kMinMatch = 3, kMaxMatch = 258;
constexpr size_t kRawBuffer = 3 * kWindow;
constexpr int kHashBits = 15;

// The fixed distance codes, 5 bits each, reversed.
constexpr uint8_t kDistanceCode[30] = {0,  16, 8,  24, 4,  20, 12, 28, 2,  18, 10, 26, 6,  22, 14,
                                       30, 1,  17, 9,  25, 5,  21, 13, 29, 3,  19, 11, 27, 7,  23};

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
  while (count > 0) {
    const size_t run = count < sizeof out.buffer - out.used ? count : sizeof out.buffer - out.used;
    std::memcpy(out.buffer + out.used, bytes, run);
    out.used += run;
    bytes += run;
    count -= run;
    if (out.used == sizeof out.buffer) flush(out);
  }
}

void put_u32(PngOut &out, uint32_t value) {
  const uint8_t bytes[4] = {static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16),
                            static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
  put(out, bytes, 4);
}

void chunk(PngOut &out, const char type[4], const uint8_t *data, uint32_t length) {
  put_u32(out, length);
  out.crc = 0xFFFFFFFFu;
  put(out, reinterpret_cast<const uint8_t *>(type), 4);
  put(out, data, length);
  put_u32(out, out.crc ^ 0xFFFFFFFFu);
}

// The encoder's state, module storage: the raw rows' last stretch, where each three bytes were
// last seen, and the compressed bytes waiting to go out as an IDAT chunk.
struct Encoder {
  // Raw bytes base .. base + length; position counts from the first row's filter byte.
  uint8_t raw[kRawBuffer];
  uint64_t base;
  size_t length;
  uint32_t head[size_t{1} << kHashBits];  // position + 1, 0 for none
  // The raw rows as they are made: the next row and byte within it.
  const uint32_t *pixels;
  size_t pitch;
  uint32_t width, height, row;
  uint64_t row_bytes, column, total;
  Adler32 adler;
  // Bits out, the first at the lowest place.
  uint64_t bits;
  int bit_count;
  uint8_t idat[65536];
  size_t idat_used;
  PngOut *out;
};

Encoder encoder;

void idat_byte(Encoder &e, uint8_t byte) {
  e.idat[e.idat_used++] = byte;
  if (e.idat_used == sizeof e.idat) {
    chunk(*e.out, "IDAT", e.idat, static_cast<uint32_t>(e.idat_used));
    e.idat_used = 0;
  }
}

void put_bits(Encoder &e, uint32_t value, int count) {
  e.bits |= uint64_t{value} << e.bit_count;
  e.bit_count += count;
  while (e.bit_count >= 8) {
    idat_byte(e, static_cast<uint8_t>(e.bits));
    e.bits >>= 8;
    e.bit_count -= 8;
  }
}

// The fixed codes, reversed to go out from their highest bit, with their lengths: literals
// 0-143 are 8 bits from 0x30, 144-255 9 bits from 0x190, 256-279 7 bits from 0, 280-287 8 bits
// from 0xC0.
struct FixedCodes {
  uint16_t code[288];
  uint8_t length[288];
};

constexpr FixedCodes fixed_codes() {
  FixedCodes codes{};
  for (uint32_t symbol = 0; symbol < 288; ++symbol) {
    uint32_t code = 0;
    int length = 0;
    if (symbol < 144) {
      code = 0x30 + symbol, length = 8;
    } else if (symbol < 256) {
      code = 0x190 + symbol - 144, length = 9;
    } else if (symbol < 280) {
      code = symbol - 256, length = 7;
    } else {
      code = 0xC0 + symbol - 280, length = 8;
    }
    uint32_t out = 0;
    for (int i = 0; i < length; ++i)
      out |= ((code >> i) & 1) << (length - 1 - i);
    codes.code[symbol] = static_cast<uint16_t>(out);
    codes.length[symbol] = static_cast<uint8_t>(length);
  }
  return codes;
}

constexpr FixedCodes kFixed = fixed_codes();

void put_symbol(Encoder &e, uint32_t symbol) {
  put_bits(e, kFixed.code[symbol], kFixed.length[symbol]);
}

void put_match(Encoder &e, uint32_t length, uint32_t distance) {
  int code = 28;
  while (kLengthBase[code] > length)
    --code;
  put_symbol(e, 257 + static_cast<uint32_t>(code));
  put_bits(e, length - kLengthBase[code], kLengthExtra[code]);
  code = 29;
  while (kDistanceBase[code] > distance)
    --code;
  put_bits(e, kDistanceCode[code], 5);
  put_bits(e, distance - kDistanceBase[code], kDistanceExtra[code]);
}

// Makes raw bytes up to the buffer's end: each row its filter byte (0) and its pixels as RGB.
void fill(Encoder &e) {
  const size_t start = e.length;
  while (e.length < kRawBuffer && e.row < e.height) {
    if (e.column == 0) {
      e.raw[e.length++] = 0;
      e.column = 1;
      continue;
    }
    const uint32_t *row = e.pixels + size_t{e.row} * e.pitch;
    while (e.length < kRawBuffer && e.column < e.row_bytes) {
      const uint64_t at = e.column - 1;
      e.raw[e.length++] = static_cast<uint8_t>(row[at / 3] >> (8 * (2 - at % 3)));
      ++e.column;
    }
    if (e.column == e.row_bytes) {
      e.column = 0;
      ++e.row;
    }
  }
  e.adler.add(e.raw + start, e.length - start);
}

uint32_t hash(const uint8_t *bytes) {
  const uint32_t value = (uint32_t{bytes[0]} << 16) | (uint32_t{bytes[1]} << 8) | bytes[2];
  return (value * 2654435761u) >> (32 - kHashBits);
}

// The longest match at position (in the buffer) from the candidate distance, up to limit.
uint32_t match_length(const Encoder &e, size_t at, uint64_t distance, uint32_t limit) {
  if (distance == 0 || distance > kWindow || distance > e.base + at || distance > at) return 0;
  const uint8_t *here = e.raw + at, *there = here - distance;
  uint32_t length = 0;
  while (length < limit && here[length] == there[length])
    ++length;
  return length;
}

void compress(Encoder &e) {
  e.base = 0;
  e.length = 0;
  std::memset(e.head, 0, sizeof e.head);
  fill(e);
  size_t at = 0;  // in the buffer
  while (e.base + at < e.total) {
    // Keep the window behind and a longest match ahead in the buffer.
    if (at + kMaxMatch > e.length && e.row < e.height) {
      const size_t keep = at < kWindow ? at : kWindow;
      std::memmove(e.raw, e.raw + at - keep, e.length - (at - keep));
      e.length -= at - keep;
      e.base += at - keep;
      at = keep;
      fill(e);
    }
    const uint64_t position = e.base + at;
    const uint64_t left = e.length - at;
    const uint32_t limit = static_cast<uint32_t>(left < kMaxMatch ? left : kMaxMatch);
    uint32_t best = 0;
    uint64_t best_distance = 0;
    if (limit >= kMinMatch) {
      const uint32_t slot = hash(e.raw + at);
      const uint64_t seen = e.head[slot];
      e.head[slot] = static_cast<uint32_t>(position + 1);
      const uint64_t candidates[3] = {3, e.row_bytes, seen != 0 ? position + 1 - seen : 0};
      for (const uint64_t distance : candidates) {
        const uint32_t length = match_length(e, at, distance, limit);
        if (length > best) {
          best = length;
          best_distance = distance;
        }
      }
    }
    if (best < kMinMatch) {
      put_symbol(e, e.raw[at]);
      ++at;
      continue;
    }
    put_match(e, best, static_cast<uint32_t>(best_distance));
    for (uint32_t i = 1; i < best && at + i + kMinMatch <= e.length; ++i)
      e.head[hash(e.raw + at + i)] = static_cast<uint32_t>(position + i + 1);
    at += best;
  }
}

}  // namespace

bool png_write_rgb(std::FILE *file, const uint32_t *pixels, uint32_t width, uint32_t height,
                   size_t pitch) {
  if (width == 0 || height == 0 || width > 0x10000000u / 3 || height > 0x10000000u) return false;
  PngOut out{file, true, 0, 0, {}};
  static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  put(out, kSignature, sizeof kSignature);

  uint8_t header[13] = {};
  for (int i = 0; i < 4; ++i) {
    header[i] = static_cast<uint8_t>(width >> (24 - 8 * i));
    header[4 + i] = static_cast<uint8_t>(height >> (24 - 8 * i));
  }
  header[8] = 8;  // bits a sample; RGB, deflate, adaptive filtering, no interlace
  header[9] = 2;
  chunk(out, "IHDR", header, sizeof header);

  Encoder &e = encoder;
  e.out = &out;
  e.pixels = pixels;
  e.pitch = pitch;
  e.width = width;
  e.height = height;
  e.row = 0;
  e.column = 0;
  e.row_bytes = uint64_t{width} * 3 + 1;
  e.total = e.row_bytes * height;
  e.adler = Adler32{};
  e.bits = 0;
  e.bit_count = 0;
  e.idat_used = 0;
  idat_byte(e, 0x78);  // deflate with a 32 KiB window
  idat_byte(e, 0x01);  // no dictionary; 0x7801 is a multiple of 31
  put_bits(e, 1, 1);   // the one block, the last
  put_bits(e, 1, 2);   // fixed codes
  compress(e);
  put_symbol(e, 256);
  if (e.bit_count > 0) put_bits(e, 0, 8 - e.bit_count);
  const uint32_t check = e.adler.value();
  for (int shift = 24; shift >= 0; shift -= 8)
    idat_byte(e, static_cast<uint8_t>(check >> shift));
  if (e.idat_used > 0) chunk(out, "IDAT", e.idat, static_cast<uint32_t>(e.idat_used));
  chunk(out, "IEND", nullptr, 0);
  flush(out);
  return out.ok;
}
