#pragma once

#include <cstddef>
#include <cstdint>

// A zlib stream (RFC 1950) of deflate blocks (RFC 1951): stored, fixed and dynamic Huffman.
// Input comes a byte at a time from next_byte (0 to 255, or -1 where it ends); the data goes out
// in runs through emit, which returns IMAGE_OK to go on or a status that stops the stream.
// The result is an ImageStatus: IMAGE_OK once the Adler-32 after the last block matched.
struct InflateIo {
  void *context;
  int32_t (*next_byte)(void *context);
  int32_t (*emit)(void *context, const uint8_t *bytes, size_t count);
};

int32_t inflate_zlib(const InflateIo &io);
