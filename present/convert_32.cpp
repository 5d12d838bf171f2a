/*
 * Copies blocks of bytes and writes rows of 0x00RRGGBB pixels as 32-bit surface pixels, either as
 * they stand or with red and blue exchanged. The vector routines handle whole blocks only and
 * return how much they did, so that a byte loop, or the pixel function given to convert_row, can
 * finish the rest. Two tables hold one row function per instruction set, with null where there is
 * none. convert_bgr32 picks from its table through converter_fastest, while block_copy makes its
 * own choice and convert_rgb32 relies on that.
 */
#include <cstring>

#include "present/convert.h"
#include "present/convert_paths.h"

// block_copy and the two 32-bit layouts.

namespace {

// Serves as the whole plain copy and as the tail after the vector blocks: of 100 bytes the blocks
// take 64 and this loop the last 36. A count of zero touches nothing.
void copy_bytes(uint8_t *to, const uint8_t *from, size_t count) {
  for (size_t i = 0; i < count; ++i)
    to[i] = from[i];
}

#if defined(TW_CONVERT_SSE2)
// 64-byte blocks; returns the bytes done.
TW_TARGET_SSE2 size_t copy_blocks_sse2(uint8_t *to, const uint8_t *from, size_t count) {
  // Rounds down, so under 64 bytes this is 0 and the caller's byte loop does all the work.
  const size_t blocks = count / 64;
  for (size_t b = 0; b < blocks; ++b, to += 64, from += 64) {
    const __m128i v0 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(from));
    const __m128i v1 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(from + 16));
    const __m128i v2 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(from + 32));
    const __m128i v3 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(from + 48));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(to), v0);
    _mm_storeu_si128(reinterpret_cast<__m128i *>(to + 16), v1);
    _mm_storeu_si128(reinterpret_cast<__m128i *>(to + 32), v2);
    _mm_storeu_si128(reinterpret_cast<__m128i *>(to + 48), v3);
  }
  return blocks * 64;
}
#endif

#if defined(TW_CONVERT_MMX)
// 64-byte blocks through the eight MMX registers, then EMMS; returns the bytes done.
TW_TARGET_MMX size_t copy_blocks_mmx(uint8_t *to, const uint8_t *from, size_t count) {
  const size_t blocks = count / 64;
  // Written out: the compiler would turn a copy through __m64 values into pairs of 32-bit moves.
  for (size_t b = 0; b < blocks; ++b, to += 64, from += 64) {
    // The operands are only the two addresses, so the "memory" clobber is what tells the compiler
    // that bytes behind them are read and written.
    __asm__ volatile(
        "movq (%0), %%mm0\n\tmovq 8(%0), %%mm1\n\tmovq 16(%0), %%mm2\n\tmovq 24(%0), %%mm3\n\t"
        "movq 32(%0), %%mm4\n\tmovq 40(%0), %%mm5\n\tmovq 48(%0), %%mm6\n\tmovq 56(%0), %%mm7\n\t"
        "movq %%mm0, (%1)\n\tmovq %%mm1, 8(%1)\n\tmovq %%mm2, 16(%1)\n\tmovq %%mm3, 24(%1)\n\t"
        "movq %%mm4, 32(%1)\n\tmovq %%mm5, 40(%1)\n\tmovq %%mm6, 48(%1)\n\tmovq %%mm7, 56(%1)"
        :
        : "r"(from), "r"(to)
        : "memory", "mm0", "mm1", "mm2", "mm3", "mm4", "mm5", "mm6", "mm7");
  }
  // The MMX registers share the x87 registers; without this, later x87 floating-point code would
  // find its register stack full and give wrong results.
  _mm_empty();
  return blocks * 64;
}

void block_copy_mmx(void *destination, const void *source, size_t byte_count) {
  auto *to = static_cast<uint8_t *>(destination);
  const auto *from = static_cast<const uint8_t *>(source);
  const size_t done = copy_blocks_mmx(to, from, byte_count);
  copy_bytes(to + done, from + done, byte_count - done);
}

// 2 pixels a block: red and blue exchanged by shifts, green kept, the top byte cleared.
TW_TARGET_MMX uint32_t bgr32_blocks_mmx(const uint8_t *source, uint8_t *destination,
                                        uint32_t count) {
  const __m64 low = _mm_set1_pi32(0x000000FF), green = _mm_set1_pi32(0x0000FF00);
  const uint32_t blocks = count / 2;
  for (uint32_t b = 0; b < blocks; ++b, source += 8, destination += 8) {
    const __m64 p = *reinterpret_cast<const __m64_u *>(source);
    // Shifting before masking drops bits 24-31, which land just above red. Blue is masked first
    // instead, so that green is not carried into the top byte. 0x00123456 gives 0x12, 0x00560000
    // and green 0x3400, together 0x00563412.
    const __m64 red = _mm_and_si64(_mm_srli_pi32(p, 16), low);
    const __m64 blue = _mm_slli_pi32(_mm_and_si64(p, low), 16);
    *reinterpret_cast<__m64_u *>(destination) =
        _mm_or_si64(_mm_or_si64(red, blue), _mm_and_si64(p, green));
  }
  _mm_empty();
  return blocks * 2;
}
#endif

void block_copy_plain(void *destination, const void *source, size_t byte_count) {
  copy_bytes(static_cast<uint8_t *>(destination), static_cast<const uint8_t *>(source), byte_count);
}

#if defined(TW_CONVERT_SSE2)
TW_TARGET_SSE2 void block_copy_sse2(void *destination, const void *source, size_t byte_count) {
  auto *to = static_cast<uint8_t *>(destination);
  const auto *from = static_cast<const uint8_t *>(source);
  const size_t done = copy_blocks_sse2(to, from, byte_count);
  copy_bytes(to + done, from + done, byte_count - done);
}
#endif

// Gives a byte copy the signature of a RowConverter, so that the table can hold it: the arguments
// change order and pixels become bytes.
template <void (*Copy)(void *, const void *, size_t)>
void copy_row(const uint32_t *source, uint8_t *destination, uint32_t count) {
  // Widened before multiplying: in 32 bits, 0x40000000 pixels would come to 0 bytes.
  Copy(destination, source, size_t{count} * 4);
}

#if defined(TW_CONVERT_SSE2)
// 8 pixels a block.
TW_TARGET_SSE2 uint32_t bgr32_blocks_sse2(const uint8_t *source, uint8_t *destination,
                                          uint32_t count) {
  // Up to 7 pixels remain for the caller; for 21 pixels this does 2 blocks and returns 16.
  const uint32_t blocks = count / 8;
  for (uint32_t b = 0; b < blocks; ++b, source += 32, destination += 32) {
    const __m128i p0 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(source));
    const __m128i p1 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(source + 16));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(destination), swap_red_blue_sse2(p0));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(destination + 16), swap_red_blue_sse2(p1));
  }
  return blocks * 8;
}
#endif

#if defined(TW_CONVERT_AVX2)
// 16 pixels a block; one byte shuffle per 8 pixels, the top byte taken from nowhere (zero).
TW_TARGET_AVX2 uint32_t bgr32_blocks_avx2(const uint8_t *source, uint8_t *destination,
                                          uint32_t count) {
  // Each entry names the source byte for its place, and -1 writes zero. Bytes in memory run blue,
  // green, red, so 2, 1, 0 reverses them. The shuffle works within each 128-bit half, hence the
  // same 16 entries twice; no pixel crosses the halves, so no permutation has to follow.
  const __m256i order = _mm256_setr_epi8(2, 1, 0, -1, 6, 5, 4, -1, 10, 9, 8, -1, 14, 13, 12, -1, 2,
                                         1, 0, -1, 6, 5, 4, -1, 10, 9, 8, -1, 14, 13, 12, -1);
  const uint32_t blocks = count / 16;
  for (uint32_t b = 0; b < blocks; ++b, source += 64, destination += 64) {
    const __m256i p0 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(source));
    const __m256i p1 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(source + 32));
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(destination), _mm256_shuffle_epi8(p0, order));
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(destination + 32),
                        _mm256_shuffle_epi8(p1, order));
  }
  return blocks * 16;
}
#endif

}  // namespace

// A copy is bound by memory: 32-byte stores, aligned or not, and rep movsb measured no faster
// than the SSE2 blocks on an AVX2 machine, so there is no AVX2 copy.
const ConverterPaths kPathsRgb32 = {
    copy_row<block_copy_plain>,
#if defined(TW_CONVERT_SSE2)
    copy_row<block_copy_sse2>,
#else
    nullptr,
#endif
    nullptr,
    nullptr,
#if defined(TW_CONVERT_MMX)
    copy_row<block_copy_mmx>,
#else
    nullptr,
#endif
};

// Entries go by position: plain, SSE2, SSSE3, AVX2, MMX. A missing path must stay as a null, or
// the later ones would move into the wrong slot.
const ConverterPaths kPathsBgr32 = {
    convert_row<nullptr, pixel_bgr32, 4>,
#if defined(TW_CONVERT_SSE2)
    convert_row<bgr32_blocks_sse2, pixel_bgr32, 4>,
#else
    nullptr,
#endif
    nullptr,
#if defined(TW_CONVERT_AVX2)
    convert_row<bgr32_blocks_avx2, pixel_bgr32, 4>,
#else
    nullptr,
#endif
#if defined(TW_CONVERT_MMX)
    convert_row<bgr32_blocks_mmx, pixel_bgr32, 4>,
#else
    nullptr,
#endif
};

// SSE2 is asked for first, then MMX, and the byte loop needs neither. The copy runs forward, so a
// destination that starts inside the source range would overwrite bytes not yet read.
void block_copy(void *destination, const void *source, size_t byte_count) {
#if defined(TW_CONVERT_SSE2)
  if (convert_sse2_usable()) {
    block_copy_sse2(destination, source, byte_count);
    return;
  }
#endif
#if defined(TW_CONVERT_MMX)
  if (convert_mmx_usable()) {
    block_copy_mmx(destination, source, byte_count);
    return;
  }
#endif
  block_copy_plain(destination, source, byte_count);
}

// The layout already matches, so the row is a plain copy and bits 24-31 pass through unchanged,
// whereas the vector paths of convert_bgr32 clear them.
void convert_rgb32(const uint32_t *source, uint8_t *destination, uint32_t count) {
  block_copy(destination, source, size_t{count} * 4);
}

void convert_bgr32(const uint32_t *source, uint8_t *destination, uint32_t count) {
  converter_fastest(kPathsBgr32)(source, destination, count);
}
