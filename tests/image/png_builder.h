/*
 * Turns a function of pixel and channel into the bytes of a PNG file in three steps that the
 * caller chains: rows() makes filtered scanlines, zlib() compresses them and file() wraps the
 * result in chunks. The same Format must go to rows() and file(), since the header has to describe
 * the data that follows. Within zlib(), tokens() finds matches, lengths_for() picks code lengths
 * from their frequencies, and those lengths go both into the block's header and through
 * canonical() into the codes written. Bits pass through one BitWriter per stream, so a block may
 * start in the middle of a byte.
 */
#pragma once

// PNG files made for the tests, from the formats' definitions alone: chunks with their CRC-32,
// zlib streams of stored, fixed-Huffman or dynamic-Huffman blocks (with matches found by a
// small LZ77 of their own), and rows under any of the five filters, interlaced or not. Nothing
// here is shared with the decoder, so that a misreading of a format shows as a failure.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace png_builder {

using Bytes = std::vector<uint8_t>;

// Works bit by bit without a table: 0u - (crc & 1) is all ones when the low bit is set and zero
// otherwise, so the polynomial is mixed in without a branch. No bytes at all give 0.
inline uint32_t crc32(const uint8_t *bytes, size_t count) {
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < count; ++i) {
    crc ^= bytes[i];
    for (int k = 0; k < 8; ++k)
      crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  return ~crc;
}

// Highest byte first, as PNG's integers and zlib's closing checksum need; BitWriter::put places
// its values the other way round.
inline void put_u32(Bytes &out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(static_cast<uint8_t>(value >> shift));
}

// The length counts the data alone while the CRC covers type and data, hence the joined copy. The
// type must be four characters; nothing here checks it.
inline void chunk(Bytes &out, const std::string &type, const Bytes &data) {
  put_u32(out, static_cast<uint32_t>(data.size()));
  Bytes typed(type.begin(), type.end());
  typed.insert(typed.end(), data.begin(), data.end());
  out.insert(out.end(), typed.begin(), typed.end());
  put_u32(out, crc32(typed.data(), typed.size()));
}

inline Bytes signature() {
  return {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
}

// Thirteen bytes of data, so 25 as a chunk and 33 with the signature before it, the count the size
// test passes. The two fixed zeros are the compression and filter methods.
inline Bytes ihdr(uint32_t width, uint32_t height, uint8_t depth, uint8_t colour,
                  uint8_t interlace = 0) {
  Bytes data;
  put_u32(data, width);
  put_u32(data, height);
  data.insert(data.end(), {depth, colour, 0, 0, interlace});
  return data;
}

// Bits out, the first at the lowest place of each byte.
struct BitWriter {
  Bytes bytes;
  // Bits taken in the last byte. 8 means it is full or that there is none yet, so the next put()
  // opens a byte before touching bytes.back().
  int used = 8;
  // Lowest bit first: put(1, 1) then put(2, 2) leaves 101 in binary, 5, in a fresh byte. A count
  // of 0 writes nothing, which codes without extra bits rely on.
  void put(uint32_t value, int count) {
    for (int i = 0; i < count; ++i) {
      if (used == 8) {
        bytes.push_back(0);
        used = 0;
      }
      bytes.back() = static_cast<uint8_t>(bytes.back() | (((value >> i) & 1) << used));
      ++used;
    }
  }
  // A Huffman code goes out from its highest bit.
  void code(uint32_t value, int length) {
    for (int i = length - 1; i >= 0; --i)
      put((value >> i) & 1, 1);
  }
  // Only marks the byte as full: its unwritten bits stay zero, and on a byte boundary nothing is
  // added.
  void align() { used = 8; }
};

// Canonical codes for the given lengths (RFC 1951, 3.2.2).
inline std::vector<uint32_t> canonical(const std::vector<int> &lengths) {
  // Lengths must be at most 15 to stay inside these arrays. For lengths {2, 1, 3, 3} the first
  // codes are 0, 2 and 6 at one, two and three bits, giving 10, 0, 110 and 111. A symbol of length
  // 0 keeps code 0, which stands for nothing.
  int count[16] = {}, next[16] = {};
  for (int length : lengths)
    if (length > 0) ++count[length];
  for (int bits = 1, code = 0; bits < 16; ++bits) {
    code = (code + count[bits - 1]) << 1;
    if (bits == 1) code = 0;
    next[bits] = code;
  }
  std::vector<uint32_t> codes(lengths.size());
  for (size_t i = 0; i < lengths.size(); ++i)
    if (lengths[i] > 0) codes[i] = static_cast<uint32_t>(next[lengths[i]]++);
  return codes;
}

// Lengths of a complete prefix code over the symbols used: all at the shortest length that fits
// them, then the most frequent shortened while the code stays within bounds.
inline std::vector<int> lengths_for(const std::vector<uint32_t> &frequency) {
  std::vector<size_t> used;
  for (size_t i = 0; i < frequency.size(); ++i)
    if (frequency[i] > 0) used.push_back(i);
  std::vector<int> lengths(frequency.size(), 0);
  if (used.empty()) return lengths;
  // A lone symbol still gets one bit, because length 0 would mark it as absent.
  if (used.size() == 1) {
    lengths[used[0]] = 1;
    return lengths;
  }
  // The longest length is the smallest that fits: 9 for 286 literal and length symbols, below
  // deflate's limit of 15, and 5 for the 19 code length symbols, within their 3-bit fields.
  int bits = 1;
  while ((size_t{1} << bits) < used.size())
    ++bits;
  // Stable, so symbols of equal frequency stay in index order and the output is the same with
  // every standard library.
  std::stable_sort(used.begin(), used.end(),
                   [&](size_t a, size_t b) { return frequency[a] > frequency[b]; });
  // Shortening a symbol by one bit uses up one spare code. Five symbols need 3 bits and leave 3
  // spare, so the three most frequent get 2 bits and the others 3: 3/4 + 2/8 = 1, a complete code.
  uint64_t space = (uint64_t{1} << bits) - used.size();  // unused codes at the longest length
  for (size_t symbol : used)
    lengths[symbol] = bits;
  for (size_t symbol : used) {
    if (space == 0) break;
    lengths[symbol] = bits - 1;
    --space;
  }
  return lengths;
}

// The shortest length of each code from 257 up; what exceeds it goes into the extra bits. Length
// 24 takes index 13, base 23, with the value 1 in two extra bits.
constexpr uint16_t kLengthBase[29] = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                      15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                      67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr uint16_t kDistanceBase[30] = {
    1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};

inline int extra_bits_length(int code) {
  return code < 8 || code == 28 ? 0 : (code - 4) / 4;
}
// Reaches 13 bits at code 29, so the farthest distance is 24577 + 8191 = 32768, the whole window.
inline int extra_bits_distance(int code) {
  return code < 4 ? 0 : (code - 2) / 2;
}

// A literal (length 0) or a match.
struct Token {
  uint8_t literal;
  // Length 0 is what tells a literal from a match, so literal is not read when length is set.
  uint16_t length, distance;
};

// Greedy matches at the last place each three bytes were seen.
inline std::vector<Token> tokens(const Bytes &data, size_t begin, size_t end) {
  std::vector<Token> out;
  std::map<uint32_t, size_t> last;
  for (size_t i = begin; i < end;) {
    size_t best = 0, from = 0;
    if (i + 3 <= end) {
      const uint32_t key = (uint32_t{data[i]} << 16) | (uint32_t{data[i + 1]} << 8) | data[i + 2];
      const auto seen = last.find(key);
      // Only the latest place is kept; if that is beyond the window, any earlier one is too.
      if (seen != last.end() && i - seen->second <= 32768) {
        from = seen->second;
        // The source may run into the bytes being matched: "aaaaa" becomes a literal and a match
        // of length 4 at distance 1.
        while (best < 258 && i + best < end && data[from + best] == data[i + best])
          ++best;
      }
      // Stored after the lookup, or the position would find itself at distance 0.
      last[key] = i;
    }
    if (best >= 3) {
      out.push_back({0, static_cast<uint16_t>(best), static_cast<uint16_t>(i - from)});
      // Positions inside the match are entered as well, so that later matches can start from them.
      for (size_t k = 1; k < best && i + k + 3 <= end; ++k)
        last[(uint32_t{data[i + k]} << 16) | (uint32_t{data[i + k + 1]} << 8) | data[i + k + 2]] =
            i + k;
      i += best;
    } else {
      out.push_back({data[i], 0, 0});
      ++i;
    }
  }
  return out;
}

// Searches from the top, so 258 gets its own code 28 rather than 27 with extra bits. Lengths below
// 3 would run off the table's start.
inline int length_code(int length) {
  int code = 28;
  while (kLengthBase[code] > length)
    --code;
  return code;
}
inline int distance_code(int distance) {
  int code = 29;
  while (kDistanceBase[code] > distance)
    --code;
  return code;
}

// The tokens under the given codes, then the end of the block.
inline void put_tokens(BitWriter &out, const std::vector<Token> &list,
                       const std::vector<int> &lit_lengths, const std::vector<int> &dist_lengths) {
  // Each symbol in the list, and 256, must have a nonzero length: code() writes nothing for length
  // 0 and the stream would be silently wrong.
  const std::vector<uint32_t> lit = canonical(lit_lengths), dist = canonical(dist_lengths);
  for (const Token &token : list) {
    if (token.length == 0) {
      out.code(lit[token.literal], lit_lengths[token.literal]);
      continue;
    }
    const int lc = length_code(token.length), dc = distance_code(token.distance);
    out.code(lit[257 + lc], lit_lengths[257 + lc]);
    out.put(token.length - kLengthBase[lc], extra_bits_length(lc));
    out.code(dist[dc], dist_lengths[dc]);
    out.put(token.distance - kDistanceBase[dc], extra_bits_distance(dc));
  }
  out.code(lit[256], lit_lengths[256]);
}

inline std::vector<int> fixed_literal_lengths() {
  // 288 symbols although the last two never occur, because they count when codes are assigned: 152
  // codes of 8 bits put the first 9-bit code at (48 + 152) * 2 = 400. With 286 it would be 396,
  // and literals from 144 to 255 would come out wrong.
  std::vector<int> lengths(288, 8);
  std::fill(lengths.begin() + 144, lengths.begin() + 256, 9);
  std::fill(lengths.begin() + 256, lengths.begin() + 280, 7);
  return lengths;
}

// A dynamic block's header: the code lengths run-length coded with 16, 17 and 18.
inline void put_dynamic_header(BitWriter &out, std::vector<int> lit, std::vector<int> dist) {
  // Trailing zeros are dropped, but never below 257 and 1, the minimums that the counts written
  // below are offset by.
  while (lit.size() > 257 && lit.back() == 0)
    lit.pop_back();
  while (dist.size() > 1 && dist.back() == 0)
    dist.pop_back();
  // Both lists are coded as one sequence, so a run may cross from the literal lengths into the
  // distance lengths.
  std::vector<int> all(lit);
  all.insert(all.end(), dist.begin(), dist.end());
  struct Run {
    int symbol, extra, extra_bits;
  };
  std::vector<Run> runs;
  for (size_t i = 0; i < all.size();) {
    size_t same = 1;
    while (i + same < all.size() && all[i + same] == all[i])
      ++same;
    if (all[i] == 0 && same >= 11) {
      const size_t n = std::min<size_t>(same, 138);
      runs.push_back({18, static_cast<int>(n - 11), 7});
      i += n;
    } else if (all[i] == 0 && same >= 3) {
      const size_t n = std::min<size_t>(same, 10);
      runs.push_back({17, static_cast<int>(n - 3), 3});
      i += n;
    } else if (same >= 4) {
      runs.push_back({all[i], 0, 0});
      const size_t n = std::min<size_t>(same - 1, 6);
      runs.push_back({16, static_cast<int>(n - 3), 2});
      i += 1 + n;
    } else {
      runs.push_back({all[i], 0, 0});
      ++i;
    }
  }
  std::vector<uint32_t> frequency(19, 0);
  for (const Run &run : runs)
    ++frequency[run.symbol];
  const std::vector<int> meta_lengths = lengths_for(frequency);
  const std::vector<uint32_t> meta = canonical(meta_lengths);
  // The order in which these lengths are sent, fixed by the format. Unused ones at its end are
  // left out, though at least four are sent.
  static const int kOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
  int order_count = 19;
  while (order_count > 4 && meta_lengths[kOrder[order_count - 1]] == 0)
    --order_count;
  out.put(static_cast<uint32_t>(lit.size() - 257), 5);
  out.put(static_cast<uint32_t>(dist.size() - 1), 5);
  out.put(static_cast<uint32_t>(order_count - 4), 4);
  for (int i = 0; i < order_count; ++i)
    out.put(static_cast<uint32_t>(meta_lengths[kOrder[i]]), 3);
  for (const Run &run : runs) {
    out.code(meta[run.symbol], meta_lengths[run.symbol]);
    out.put(static_cast<uint32_t>(run.extra), run.extra_bits);
  }
}

// The order matters: zlib() casts 0, 1 and 2 to the first three for Mixed, and the tests index
// their block names by value.
enum class Blocks { Stored, Fixed, Dynamic, Mixed };

// Taken over the uncompressed data. Reducing at each step keeps both sums below 65521, so they fit
// in 16 bits each; empty data gives 1.
inline uint32_t adler32(const Bytes &data) {
  uint32_t a = 1, b = 0;
  for (uint8_t byte : data) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  return (b << 16) | a;
}

// data as a zlib stream of blocks of at most block_size bytes each.
inline Bytes zlib(const Bytes &data, Blocks kind, size_t block_size = 4096) {
  // block_size must be at least 1, and at most 65535 where stored blocks occur, since their length
  // field has 16 bits.
  BitWriter out;
  out.put(0x78, 8);
  out.put(0x9C, 8);
  size_t begin = 0;
  int index = 0;
  // Runs once even for empty data, as a stream needs a final block.
  do {
    const size_t end = std::min(data.size(), begin + block_size);
    const bool last = end == data.size();
    Blocks block = kind;
    if (kind == Blocks::Mixed) block = static_cast<Blocks>(index % 3);
    out.put(last ? 1 : 0, 1);
    if (block == Blocks::Stored) {
      out.put(0, 2);
      // A stored block's length starts on a byte boundary, so the rest of the byte holding the
      // three header bits is skipped.
      out.align();
      const uint32_t length = static_cast<uint32_t>(end - begin);
      out.put(length, 16);
      out.put(~length & 0xFFFF, 16);
      for (size_t i = begin; i < end; ++i)
        out.put(data[i], 8);
    } else {
      // Matches reach back into earlier blocks too.
      std::vector<Token> list = tokens(data, 0, end);
      // The list is parsed from the start of data each time, so at tracks where each token begins
      // and only those from begin on are kept.
      size_t at = 0;
      std::vector<Token> mine;
      for (const Token &token : list) {
        if (at >= begin) mine.push_back(token);
        at += token.length == 0 ? 1 : token.length;
        // With begin at 100, a match of 10 bytes from 95 ends at 105, so bytes 100 to 104 go out
        // as five literals. Without them the block would lack those bytes.
        if (at > begin && mine.empty() && at - (token.length == 0 ? 1 : token.length) < begin) {
          // A match across the block's start: its tail as literals.
          for (size_t i = begin; i < at; ++i)
            mine.push_back({data[i], 0, 0});
        }
      }
      if (block == Blocks::Fixed) {
        out.put(1, 2);
        // Thirty distance codes suffice here: they share one length, so leaving out the two unused
        // ones at the end changes none of the others.
        put_tokens(out, mine, fixed_literal_lengths(), std::vector<int>(30, 5));
      } else {
        std::vector<uint32_t> lit_frequency(286, 0), dist_frequency(30, 0);
        // put_tokens() ends each block with 256, which is not in the token list, so it is counted
        // here to get a code.
        lit_frequency[256] = 1;
        for (const Token &token : mine) {
          if (token.length == 0) {
            ++lit_frequency[token.literal];
          } else {
            ++lit_frequency[257 + length_code(token.length)];
            ++dist_frequency[distance_code(token.distance)];
          }
        }
        std::vector<int> lit = lengths_for(lit_frequency), dist = lengths_for(dist_frequency);
        // With no match in the block, distance code 0 gets a one-bit length so that the header
        // describes a code, though none is written.
        if (std::all_of(dist.begin(), dist.end(), [](int n) { return n == 0; })) dist[0] = 1;
        out.put(2, 2);
        put_dynamic_header(out, lit, dist);
        put_tokens(out, mine, lit, dist);
      }
    }
    begin = end;
    ++index;
  } while (begin < data.size());
  out.align();
  Bytes bytes = out.bytes;
  // Appended as whole bytes, highest first, past the zero-padded end of the last block.
  put_u32(bytes, adler32(data));
  return bytes;
}

// A format and a sample for every pixel and channel, at the format's depth.
struct Format {
  // Filled by position, depth before colour as in IHDR: {4, 1, 16, 0, false} is 4 by 1 pixels of
  // 16-bit grey.
  uint32_t width, height;
  uint8_t depth, colour;
  bool interlaced;
};
using Samples = std::function<uint32_t(uint32_t x, uint32_t y, int channel)>;

inline int channels(uint8_t colour) {
  switch (colour) {
    case 2:
      return 3;
    case 4:
      return 2;
    case 6:
      return 4;
    default:
      return 1;
  }
}

inline uint8_t paeth(int a, int b, int c) {
  // Ties go to a, then b, then c, and a decoder must break them alike: for 11, 8 and 10, p is 9
  // and the differences are 2, 1 and 1, so b wins. The sums need int, as p runs from -255 to 510.
  const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  return static_cast<uint8_t>(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

// The image data before compression: every pass's rows, each filtered by filter(row number).
inline Bytes rows(const Format &format, const Samples &samples,
                  const std::function<int(uint32_t)> &filter) {
  struct Pass {
    uint32_t x, y, dx, dy;
  };
  const std::vector<Pass> passes =
      format.interlaced ? std::vector<Pass>{{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                            {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}}
                        : std::vector<Pass>{{0, 0, 1, 1}};
  const int n = channels(format.colour);
  // How far back the filters look for the left neighbour, in bytes: 6 for 16-bit RGB, and 1 where
  // several pixels share a byte.
  const size_t bpp = std::max<size_t>(1, size_t(n) * format.depth / 8);
  Bytes out;
  // Not reset between passes, so the choice of filters carries on from one pass to the next.
  uint32_t row_number = 0;
  for (const Pass &pass : passes) {
    // Each pass is filtered as an image of its own: its first row sees zeros above it, not the
    // last row of the pass before.
    Bytes previous;
    for (uint32_t y = pass.y; y < format.height; y += pass.dy) {
      Bytes raw;
      uint32_t bit = 0;
      for (uint32_t x = pass.x; x < format.width; x += pass.dx) {
        for (int c = 0; c < n; ++c) {
          const uint32_t value = samples(x, y, c);
          if (format.depth == 16) {
            raw.push_back(static_cast<uint8_t>(value >> 8));
            raw.push_back(static_cast<uint8_t>(value));
          } else if (format.depth == 8) {
            raw.push_back(static_cast<uint8_t>(value));
          } else {
            if (bit % 8 == 0) raw.push_back(0);
            // The leftmost pixel takes the highest bits: at depth 2 the second is shifted by 8 - 2
            // - 2 = 4. A sample too large for its depth would spill into its neighbours here,
            // whereas depths 8 and 16 just cut it off.
            raw.back() = static_cast<uint8_t>(raw.back() | (value << (8 - format.depth - bit % 8)));
            bit += format.depth;
          }
        }
      }
      if (raw.empty()) break;  // a pass with no columns has no rows either
      if (previous.empty()) previous.assign(raw.size(), 0);
      const int type = filter(row_number++);
      out.push_back(static_cast<uint8_t>(type));
      for (size_t i = 0; i < raw.size(); ++i) {
        // Predictions come from unfiltered bytes, which is what a decoder has restored by then.
        const int left = i >= bpp ? raw[i - bpp] : 0, up = previous[i],
                  corner = i >= bpp ? previous[i - bpp] : 0;
        int predicted = 0;
        if (type == 1) predicted = left;
        if (type == 2) predicted = up;
        if (type == 3) predicted = (left + up) / 2;
        if (type == 4) predicted = paeth(left, up, corner);
        // Wraps modulo 256: 5 predicted as 10 is stored as 251, and adding 10 back gives 5 again.
        out.push_back(static_cast<uint8_t>(raw[i] - predicted));
      }
      previous = raw;
    }
  }
  return out;
}

// A whole file: IHDR, the extra chunks, the stream cut into IDAT chunks of idat_size bytes.
inline Bytes file(const Format &format, const Bytes &stream,
                  const std::vector<std::pair<std::string, Bytes>> &extra = {},
                  size_t idat_size = 1 << 20) {
  Bytes out = signature();
  chunk(out, "IHDR",
        ihdr(format.width, format.height, format.depth, format.colour, format.interlaced ? 1 : 0));
  // Written in the order given, before the image data, so a caller must list PLTE ahead of tRNS.
  for (const auto &[type, data] : extra)
    chunk(out, type, data);
  // Cuts fall wherever the count does, regardless of blocks and codes: 20 bytes at 7 give chunks
  // of 7, 7 and 6. An empty stream still gets one empty IDAT; idat_size must not be 0.
  for (size_t at = 0; at < stream.size() || at == 0; at += idat_size) {
    const size_t end = std::min(stream.size(), at + idat_size);
    chunk(out, "IDAT",
          Bytes(stream.begin() + static_cast<std::ptrdiff_t>(at),
                stream.begin() + static_cast<std::ptrdiff_t>(end)));
    if (stream.empty()) break;
  }
  chunk(out, "IEND", {});
  return out;
}

}  // namespace png_builder
