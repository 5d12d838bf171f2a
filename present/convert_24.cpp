#include <cstring>

#include "present/convert.h"
#include "present/convert_paths.h"

// The two 24-bit layouts: each pixel's three colour bytes, packed with no gap.

namespace {

inline uint32_t pixel_rgb24(uint32_t p) {
  return p;
}

#if defined(TW_CONVERT_SSE2)
// Four pixels 0x00RRGGBB to their 12 bytes at the bottom of the register, the top 4 zero.
TW_TARGET_SSE2 __m128i pack24_sse2(__m128i p) {
  // Per 64-bit half: the low pixel's three bytes, then the high pixel's moved down next to them.
  const __m128i low = _mm_and_si128(p, _mm_set_epi32(0, 0x00FFFFFF, 0, 0x00FFFFFF));
  const __m128i high =
      _mm_srli_epi64(_mm_and_si128(p, _mm_set_epi32(0x00FFFFFF, 0, 0x00FFFFFF, 0)), 8);
  const __m128i halves = _mm_or_si128(low, high);  // 6 bytes in each half
  // The upper half's 6 bytes moved down to bytes 6-11.
  const __m128i upper = _mm_and_si128(_mm_srli_si128(halves, 2), _mm_set_epi32(0, -1, -1, 0));
  return _mm_or_si128(_mm_move_epi64(halves), upper);
}

// Four groups of 12 packed bytes (each at the bottom of its register) as 48 bytes in three
// 16-byte stores.
TW_TARGET_SSE2 inline void store48_sse2(uint8_t *destination, __m128i a, __m128i b, __m128i c,
                                        __m128i d) {
  _mm_storeu_si128(reinterpret_cast<__m128i *>(destination),
                   _mm_or_si128(a, _mm_slli_si128(b, 12)));
  _mm_storeu_si128(reinterpret_cast<__m128i *>(destination + 16),
                   _mm_or_si128(_mm_srli_si128(b, 4), _mm_slli_si128(c, 8)));
  _mm_storeu_si128(reinterpret_cast<__m128i *>(destination + 32),
                   _mm_or_si128(_mm_srli_si128(c, 8), _mm_slli_si128(d, 4)));
}

TW_TARGET_SSE2 inline __m128i identity_sse2(__m128i p) {
  return p;
}

// 16 pixels a block: 64 bytes in, three 16-byte stores out.
template <__m128i (*Order)(__m128i)>
TW_TARGET_SSE2 uint32_t blocks_sse2(const uint8_t *source, uint8_t *destination, uint32_t count) {
  const uint32_t blocks = count / 16;
  for (uint32_t b = 0; b < blocks; ++b, source += 64, destination += 48) {
    const __m128i a =
        pack24_sse2(Order(_mm_loadu_si128(reinterpret_cast<const __m128i *>(source))));
    const __m128i b1 =
        pack24_sse2(Order(_mm_loadu_si128(reinterpret_cast<const __m128i *>(source + 16))));
    const __m128i c =
        pack24_sse2(Order(_mm_loadu_si128(reinterpret_cast<const __m128i *>(source + 32))));
    const __m128i d =
        pack24_sse2(Order(_mm_loadu_si128(reinterpret_cast<const __m128i *>(source + 48))));
    store48_sse2(destination, a, b1, c, d);
  }
  return blocks * 16;
}
#endif

#if defined(TW_CONVERT_SSSE3)
// 16 pixels a block, as the SSE2 blocks, with one byte shuffle packing each load's four pixels
// into its 12 bytes.
template <bool SwapRedBlue>
TW_TARGET_SSSE3 uint32_t blocks_ssse3(const uint8_t *source, uint8_t *destination, uint32_t count) {
  const __m128i order = SwapRedBlue
                            ? _mm_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1)
                            : _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
  const auto pack = [order](const uint8_t *pixels) TW_TARGET_SSSE3 {
    return _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(pixels)), order);
  };
  const uint32_t blocks = count / 16;
  for (uint32_t b = 0; b < blocks; ++b, source += 64, destination += 48) {
    const __m128i a = pack(source), b1 = pack(source + 16), c = pack(source + 32),
                  d = pack(source + 48);
    store48_sse2(destination, a, b1, c, d);
  }
  return blocks * 16;
}
#endif

#if defined(TW_CONVERT_AVX2)
// 8 pixels a block: one byte shuffle packs each 128-bit half's four pixels into 12 bytes, one
// dword permutation joins the halves, and two stores write exactly the 24 bytes.
template <bool SwapRedBlue>
TW_TARGET_AVX2 uint32_t blocks_avx2(const uint8_t *source, uint8_t *destination, uint32_t count) {
  const __m256i order =
      SwapRedBlue ? _mm256_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1, 2, 1,
                                     0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1)
                  : _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1, 0, 1,
                                     2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
  const __m256i join = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 3, 7);
  const uint32_t blocks = count / 8;
  for (uint32_t b = 0; b < blocks; ++b, source += 32, destination += 24) {
    const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(source));
    const __m256i packed = _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(p, order), join);
    _mm_storeu_si128(reinterpret_cast<__m128i *>(destination), _mm256_castsi256_si128(packed));
    _mm_storel_epi64(reinterpret_cast<__m128i *>(destination + 16),
                     _mm256_extracti128_si256(packed, 1));
  }
  return blocks * 8;
}
#endif

}  // namespace

const ConverterPaths kPathsRgb24 = {
    convert_row<nullptr, pixel_rgb24, 3>,
#if defined(TW_CONVERT_SSE2)
    convert_row<blocks_sse2<identity_sse2>, pixel_rgb24, 3>,
#else
    nullptr,
#endif
#if defined(TW_CONVERT_SSSE3)
    convert_row<blocks_ssse3<false>, pixel_rgb24, 3>,
#else
    nullptr,
#endif
#if defined(TW_CONVERT_AVX2)
    convert_row<blocks_avx2<false>, pixel_rgb24, 3>,
#else
    nullptr,
#endif
    nullptr,
};

const ConverterPaths kPathsBgr24 = {
    convert_row<nullptr, pixel_bgr32, 3>,
#if defined(TW_CONVERT_SSE2)
    convert_row<blocks_sse2<swap_red_blue_sse2>, pixel_bgr32, 3>,
#else
    nullptr,
#endif
#if defined(TW_CONVERT_SSSE3)
    convert_row<blocks_ssse3<true>, pixel_bgr32, 3>,
#else
    nullptr,
#endif
#if defined(TW_CONVERT_AVX2)
    convert_row<blocks_avx2<true>, pixel_bgr32, 3>,
#else
    nullptr,
#endif
    nullptr,
};

void convert_rgb24(const uint32_t *source, uint8_t *destination, uint32_t count) {
  converter_fastest(kPathsRgb24)(source, destination, count);
}

void convert_bgr24(const uint32_t *source, uint8_t *destination, uint32_t count) {
  converter_fastest(kPathsBgr24)(source, destination, count);
}
