#include "image/inflate.h"

#include <cstring>

#include "image/crc32.h"
#include "image/deflate_tables.h"
#include "image/image.h"

namespace {

constexpr int kMaxBits = 15;
constexpr size_t kWindow = 32768;
constexpr size_t kBuffer = 2 * kWindow;

// Codes of up to kFastBits are found by one look-up of that many bits; longer ones a bit at a
// time.
constexpr int kFastBits = 9;

// A canonical Huffman code: how many codes each length has, the symbols in code order, and the
// look-up by the next kFastBits bits: the symbol and its length (<< 9), or 0 for a longer code.
struct Huffman {
  uint16_t count[kMaxBits + 1];
  uint16_t symbol[288];
  uint16_t fast[1 << kFastBits];
};

// The order in which a dynamic block gives its code-length code's lengths.
constexpr uint8_t kLengthOrder[19] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                      11, 4,  12, 3, 13, 2, 14, 1, 15};

struct Inflater {
  const InflateIo *io;
  uint32_t bits;
  int32_t bit_count;
  // The data, of which the last kWindow bytes are what matches may reach back into.
  uint8_t buffer[kBuffer];
  size_t position, emitted;
  uint64_t total;
  Adler32 adler;
  int32_t status;  // the sink's, once it stopped the stream
  Huffman lengths, distances;
};

Inflater state;

bool need(Inflater &s, int32_t count) {
  while (s.bit_count < count) {
    const int32_t byte = s.io->next_byte(s.io->context);
    if (byte < 0) return false;
    s.bits |= static_cast<uint32_t>(byte) << s.bit_count;
    s.bit_count += 8;
  }
  return true;
}

// count bits (up to 16), the first read the lowest.
bool take(Inflater &s, int32_t count, uint32_t &value) {
  if (!need(s, count)) return false;
  value = s.bits & ((1u << count) - 1);
  s.bits >>= count;
  s.bit_count -= count;
  return true;
}

int32_t flush(Inflater &s) {
  const size_t count = s.position - s.emitted;
  if (count == 0) return IMAGE_OK;
  s.adler.add(s.buffer + s.emitted, count);
  s.emitted = s.position;
  return s.io->emit(s.io->context, s.buffer + s.emitted - count, count);
}

// One byte of data; a full buffer goes out, keeping its last window for matches.
bool put(Inflater &s, uint8_t byte) {
  if (s.position == kBuffer) {
    s.status = flush(s);
    if (s.status != IMAGE_OK) return false;
    std::memmove(s.buffer, s.buffer + kBuffer - kWindow, kWindow);
    s.position = s.emitted = kWindow;
  }
  s.buffer[s.position++] = byte;
  ++s.total;
  return true;
}

// Builds a code from its lengths; an over-subscribed set is refused. An incomplete one is
// taken (a block may use only part of its alphabet): a code it lacks fails when decoded.
bool build(Huffman &code, const uint8_t *lengths, int32_t symbols) {
  std::memset(code.count, 0, sizeof code.count);
  for (int32_t i = 0; i < symbols; ++i)
    ++code.count[lengths[i]];
  int32_t left = 1;
  uint16_t offset[kMaxBits + 2] = {};
  for (int32_t length = 1; length <= kMaxBits; ++length) {
    left = 2 * left - code.count[length];
    if (left < 0) return false;
    offset[length + 1] = static_cast<uint16_t>(offset[length] + code.count[length]);
  }
  for (int32_t i = 0; i < symbols; ++i) {
    if (lengths[i] != 0) code.symbol[offset[lengths[i]]++] = static_cast<uint16_t>(i);
  }
  code.count[0] = 0;
  // The codes in order: each length's first code follows the last of the length before.
  std::memset(code.fast, 0, sizeof code.fast);
  uint32_t next = 0;
  int32_t index = 0;
  for (int32_t length = 1; length <= kFastBits; ++length) {
    for (int32_t k = 0; k < code.count[length]; ++k, ++next, ++index) {
      uint32_t reversed = 0;
      for (int32_t bit = 0; bit < length; ++bit)
        reversed |= ((next >> bit) & 1) << (length - 1 - bit);
      const uint16_t entry = static_cast<uint16_t>(code.symbol[index] | (length << 9));
      for (uint32_t fill = reversed; fill < (1u << kFastBits); fill += 1u << length)
        code.fast[fill] = entry;
    }
    next <<= 1;
  }
  return true;
}

// The next symbol, its code read a bit at a time: codes of each length are consecutive
// numbers, so a code of length n is the count of shorter codes' successors away from the first.
int32_t decode(Inflater &s, const Huffman &code, int32_t &symbol) {
  if (need(s, kFastBits)) {
    const uint16_t entry = code.fast[s.bits & ((1u << kFastBits) - 1)];
    if (entry != 0) {
      const int32_t length = entry >> 9;
      s.bits >>= length;
      s.bit_count -= length;
      symbol = entry & 0x1FF;
      return IMAGE_OK;
    }
  }
  int32_t value = 0, first = 0, index = 0;
  for (int32_t length = 1; length <= kMaxBits; ++length) {
    uint32_t bit = 0;
    if (!take(s, 1, bit)) return IMAGE_ERROR_TRUNCATED;
    value |= static_cast<int32_t>(bit);
    const int32_t count = code.count[length];
    if (value - first < count) {
      symbol = code.symbol[index + value - first];
      return IMAGE_OK;
    }
    index += count;
    first = (first + count) << 1;
    value <<= 1;
  }
  return IMAGE_ERROR_DEFLATE;
}

int32_t stored(Inflater &s) {
  s.bits >>= s.bit_count & 7;
  s.bit_count &= ~7;
  uint32_t length = 0, complement = 0;
  if (!take(s, 16, length) || !take(s, 16, complement)) return IMAGE_ERROR_TRUNCATED;
  if ((length ^ 0xFFFFu) != complement) return IMAGE_ERROR_DEFLATE;
  for (uint32_t i = 0; i < length; ++i) {
    uint32_t byte = 0;
    if (!take(s, 8, byte)) return IMAGE_ERROR_TRUNCATED;
    if (!put(s, static_cast<uint8_t>(byte))) return s.status;
  }
  return IMAGE_OK;
}

int32_t codes(Inflater &s) {
  for (;;) {
    int32_t symbol = 0;
    int32_t status = decode(s, s.lengths, symbol);
    if (status != IMAGE_OK) return status;
    if (symbol < 256) {
      if (!put(s, static_cast<uint8_t>(symbol))) return s.status;
      continue;
    }
    if (symbol == 256) return IMAGE_OK;
    symbol -= 257;
    if (symbol >= 29) return IMAGE_ERROR_DEFLATE;  // 286 and 287 have codes but no meaning
    uint32_t extra = 0;
    if (!take(s, kLengthExtra[symbol], extra)) return IMAGE_ERROR_TRUNCATED;
    const uint32_t length = kLengthBase[symbol] + extra;
    status = decode(s, s.distances, symbol);
    if (status != IMAGE_OK) return status;
    if (symbol >= 30) return IMAGE_ERROR_DEFLATE;
    if (!take(s, kDistanceExtra[symbol], extra)) return IMAGE_ERROR_TRUNCATED;
    const uint32_t distance = kDistanceBase[symbol] + extra;
    if (distance > s.total) return IMAGE_ERROR_DISTANCE;
    for (uint32_t i = 0; i < length; ++i) {
      // put keeps at least a window behind the position, so the source stays in the buffer.
      if (!put(s, s.buffer[s.position - distance])) return s.status;
    }
  }
}

void fixed(Inflater &s) {
  uint8_t lengths[288];
  std::memset(lengths, 8, 144);
  std::memset(lengths + 144, 9, 112);
  std::memset(lengths + 256, 7, 24);
  std::memset(lengths + 280, 8, 8);
  build(s.lengths, lengths, 288);
  std::memset(lengths, 5, 30);
  build(s.distances, lengths, 30);
}

int32_t dynamic(Inflater &s) {
  uint32_t literals = 0, distances = 0, code_lengths = 0;
  if (!take(s, 5, literals) || !take(s, 5, distances) || !take(s, 4, code_lengths))
    return IMAGE_ERROR_TRUNCATED;
  literals += 257;
  distances += 1;
  code_lengths += 4;
  if (literals > 286 || distances > 30) return IMAGE_ERROR_DEFLATE;
  uint8_t lengths[286 + 30] = {};
  for (uint32_t i = 0; i < code_lengths; ++i) {
    uint32_t length = 0;
    if (!take(s, 3, length)) return IMAGE_ERROR_TRUNCATED;
    lengths[kLengthOrder[i]] = static_cast<uint8_t>(length);
  }
  Huffman &meta = s.distances;  // free until the distances' own code is built
  if (!build(meta, lengths, 19)) return IMAGE_ERROR_DEFLATE;
  std::memset(lengths, 0, sizeof lengths);
  const uint32_t total = literals + distances;
  for (uint32_t i = 0; i < total;) {
    int32_t symbol = 0;
    const int32_t status = decode(s, meta, symbol);
    if (status != IMAGE_OK) return status;
    if (symbol < 16) {
      lengths[i++] = static_cast<uint8_t>(symbol);
      continue;
    }
    uint8_t repeated = 0;
    uint32_t extra = 0, times = 0;
    if (symbol == 16) {
      if (i == 0) return IMAGE_ERROR_DEFLATE;  // nothing to repeat
      repeated = lengths[i - 1];
      if (!take(s, 2, extra)) return IMAGE_ERROR_TRUNCATED;
      times = 3 + extra;
    } else if (symbol == 17) {
      if (!take(s, 3, extra)) return IMAGE_ERROR_TRUNCATED;
      times = 3 + extra;
    } else {
      if (!take(s, 7, extra)) return IMAGE_ERROR_TRUNCATED;
      times = 11 + extra;
    }
    if (i + times > total) return IMAGE_ERROR_DEFLATE;
    std::memset(lengths + i, repeated, times);
    i += times;
  }
  // A block that could never end is refused before it starts.
  if (lengths[256] == 0) return IMAGE_ERROR_DEFLATE;
  if (!build(s.lengths, lengths, static_cast<int32_t>(literals)) ||
      !build(s.distances, lengths + literals, static_cast<int32_t>(distances)))
    return IMAGE_ERROR_DEFLATE;
  return IMAGE_OK;
}

}  // namespace

int32_t inflate_zlib(const InflateIo &io) {
  Inflater &s = state;
  s.io = &io;
  s.bits = 0;
  s.bit_count = 0;
  s.position = s.emitted = 0;
  s.total = 0;
  s.adler = Adler32{};
  s.status = IMAGE_OK;

  uint32_t method = 0, flags = 0;
  if (!take(s, 8, method) || !take(s, 8, flags)) return IMAGE_ERROR_TRUNCATED;
  // Deflate with a window of at most 32 KiB, the header a multiple of 31, no preset dictionary.
  if ((method & 0x0F) != 8 || (method >> 4) > 7 || ((method << 8) | flags) % 31 != 0 ||
      (flags & 0x20) != 0)
    return IMAGE_ERROR_ZLIB;

  uint32_t last = 0;
  while (last == 0) {
    uint32_t type = 0;
    if (!take(s, 1, last) || !take(s, 2, type)) return IMAGE_ERROR_TRUNCATED;
    int32_t status = IMAGE_OK;
    if (type == 0) {
      status = stored(s);
    } else if (type == 1) {
      fixed(s);
      status = codes(s);
    } else if (type == 2) {
      status = dynamic(s);
      if (status == IMAGE_OK) status = codes(s);
    } else {
      status = IMAGE_ERROR_DEFLATE;
    }
    if (status != IMAGE_OK) return status;
  }
  const int32_t status = flush(s);
  if (status != IMAGE_OK) return status;

  s.bits >>= s.bit_count & 7;
  s.bit_count &= ~7;
  uint32_t check = 0;
  for (int i = 0; i < 4; ++i) {
    uint32_t byte = 0;
    if (!take(s, 8, byte)) return IMAGE_ERROR_TRUNCATED;
    check = (check << 8) | byte;
  }
  return check == s.adler.value() ? IMAGE_OK : IMAGE_ERROR_ZLIB;
}
