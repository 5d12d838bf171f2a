#include "present/convert.h"
#include "present/convert_paths.h"

// The four 16-bit layouts share one block method. Red and blue, each cut to its top five bits,
// sit in the two 16-bit halves of a pixel; one multiply-add of those halves moves both into
// place at once (the products never share a bit, so the sum is an or). Green is masked where it
// already lies, and one shift down aligns the whole pixel.

namespace {

struct Layout16 {
  uint32_t green_mask;      // the green bits kept, in place
  int16_t low_multiplier;   // for blue, in a pixel's low half
  int16_t high_multiplier;  // for red, in its high half
  int shift;                // from the sum down to the surface pixel
};

constexpr Layout16 kRgb565{0xFC00, 4, 0x2000, 5};
constexpr Layout16 kBgr565{0xFC00, 0x2000, 4, 5};
constexpr Layout16 kRgb555{0xF800, 8, 0x2000, 6};
constexpr Layout16 kBgr555{0xF800, 0x2000, 8, 6};

// Keeps the top five bits of blue (low half) and of red (high half); drops bits 24-31.
constexpr int kRedBlueMask = 0x00F800F8;

#if defined(TW_CONVERT_SSE2)
// Four pixels to four surface pixels in 32-bit lanes, sign-extended from 16 bits so that a
// signed pack narrows them exactly (SSE2 has no unsigned one).
template <Layout16 L>
TW_TARGET_SSE2 __m128i lanes_sse2(__m128i p) {
  const __m128i multipliers = _mm_set1_epi32(
      static_cast<int>(uint32_t(uint16_t(L.high_multiplier)) << 16 | uint16_t(L.low_multiplier)));
  const __m128i red_blue =
      _mm_madd_epi16(_mm_and_si128(p, _mm_set1_epi32(kRedBlueMask)), multipliers);
  const __m128i sum =
      _mm_or_si128(red_blue, _mm_and_si128(p, _mm_set1_epi32(static_cast<int>(L.green_mask))));
  return _mm_srai_epi32(_mm_slli_epi32(sum, 16 - L.shift), 16);
}

// 8 pixels a block: 32 bytes in, 16 out.
template <Layout16 L>
TW_TARGET_SSE2 uint32_t blocks_sse2(const uint8_t *source, uint8_t *destination, uint32_t count) {
  const uint32_t blocks = count / 8;
  for (uint32_t b = 0; b < blocks; ++b, source += 32, destination += 16) {
    const __m128i p0 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(source));
    const __m128i p1 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(source + 16));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(destination),
                     _mm_packs_epi32(lanes_sse2<L>(p0), lanes_sse2<L>(p1)));
  }
  return blocks * 8;
}
#endif

#if defined(TW_CONVERT_MMX)
// The SSE2 lanes two pixels at a time: MMX has the same multiply-add and signed pack.
template <Layout16 L>
TW_TARGET_MMX __m64 lanes_mmx(__m64 p) {
  const __m64 multipliers = _mm_set1_pi32(
      static_cast<int>(uint32_t(uint16_t(L.high_multiplier)) << 16 | uint16_t(L.low_multiplier)));
  const __m64 red_blue = _mm_madd_pi16(_mm_and_si64(p, _mm_set1_pi32(kRedBlueMask)), multipliers);
  const __m64 sum =
      _mm_or_si64(red_blue, _mm_and_si64(p, _mm_set1_pi32(static_cast<int>(L.green_mask))));
  return _mm_srai_pi32(_mm_slli_pi32(sum, 16 - L.shift), 16);
}

// 4 pixels a block: 16 bytes in, 8 out.
template <Layout16 L>
TW_TARGET_MMX uint32_t blocks_mmx(const uint8_t *source, uint8_t *destination, uint32_t count) {
  const uint32_t blocks = count / 4;
  for (uint32_t b = 0; b < blocks; ++b, source += 16, destination += 8) {
    const __m64 p0 = *reinterpret_cast<const __m64_u *>(source);
    const __m64 p1 = *reinterpret_cast<const __m64_u *>(source + 8);
    *reinterpret_cast<__m64_u *>(destination) = _mm_packs_pi32(lanes_mmx<L>(p0), lanes_mmx<L>(p1));
  }
  _mm_empty();
  return blocks * 4;
}
#endif

#if defined(TW_CONVERT_AVX2)
template <Layout16 L>
TW_TARGET_AVX2 __m256i lanes_avx2(__m256i p) {
  const __m256i multipliers = _mm256_set1_epi32(
      static_cast<int>(uint32_t(uint16_t(L.high_multiplier)) << 16 | uint16_t(L.low_multiplier)));
  const __m256i red_blue =
      _mm256_madd_epi16(_mm256_and_si256(p, _mm256_set1_epi32(kRedBlueMask)), multipliers);
  const __m256i sum = _mm256_or_si256(
      red_blue, _mm256_and_si256(p, _mm256_set1_epi32(static_cast<int>(L.green_mask))));
  return _mm256_srli_epi32(sum, L.shift);
}

// 16 pixels a block: 64 bytes in, 32 out. The pack works per 128-bit half, so the four
// quarters are put back in row order afterwards.
template <Layout16 L>
TW_TARGET_AVX2 uint32_t blocks_avx2(const uint8_t *source, uint8_t *destination, uint32_t count) {
  const uint32_t blocks = count / 16;
  for (uint32_t b = 0; b < blocks; ++b, source += 64, destination += 32) {
    const __m256i p0 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(source));
    const __m256i p1 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(source + 32));
    const __m256i packed = _mm256_packus_epi32(lanes_avx2<L>(p0), lanes_avx2<L>(p1));
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(destination),
                        _mm256_permute4x64_epi64(packed, 0xD8));
  }
  return blocks * 16;
}
#endif

template <Layout16 L, uint32_t (*Pixel)(uint32_t)>
constexpr ConverterPaths paths16() {
  return {
    convert_row<nullptr, Pixel, 2>,
#if defined(TW_CONVERT_SSE2)
        convert_row<blocks_sse2<L>, Pixel, 2>,
#else
        nullptr,
#endif
        nullptr,
#if defined(TW_CONVERT_AVX2)
        convert_row<blocks_avx2<L>, Pixel, 2>,
#else
        nullptr,
#endif
#if defined(TW_CONVERT_MMX)
        convert_row<blocks_mmx<L>, Pixel, 2>,
#else
        nullptr,
#endif
  };
}

}  // namespace

const ConverterPaths kPathsRgb565 = paths16<kRgb565, pixel_rgb565>();
const ConverterPaths kPathsBgr565 = paths16<kBgr565, pixel_bgr565>();
const ConverterPaths kPathsRgb555 = paths16<kRgb555, pixel_rgb555>();
const ConverterPaths kPathsBgr555 = paths16<kBgr555, pixel_bgr555>();

void convert_rgb565(const uint32_t *source, uint8_t *destination, uint32_t count) {
  converter_fastest(kPathsRgb565)(source, destination, count);
}

void convert_bgr565(const uint32_t *source, uint8_t *destination, uint32_t count) {
  converter_fastest(kPathsBgr565)(source, destination, count);
}

void convert_rgb555(const uint32_t *source, uint8_t *destination, uint32_t count) {
  converter_fastest(kPathsRgb555)(source, destination, count);
}

void convert_bgr555(const uint32_t *source, uint8_t *destination, uint32_t count) {
  converter_fastest(kPathsBgr555)(source, destination, count);
}
