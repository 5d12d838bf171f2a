#pragma once

// The instruction-set variants behind each public converter. The public converter takes the
// fastest variant this processor runs; the tests run every variant on its own, so that a path
// the test machine would not choose is still checked.

#include <cstddef>
#include <cstdint>

#include "present/convert.h"
#include "present/convert_pixel.h"

// SSE2, SSSE3 and AVX2 code is compiled per function and chosen at run time, so the programs
// still run on a processor with none of them: the 32-bit builds assume a Pentium-class x87 only.
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
#define TW_CONVERT_SSE2 1
#define TW_TARGET_SSE2 __attribute__((target("sse2")))
#define TW_CONVERT_SSSE3 1
#define TW_TARGET_SSSE3 __attribute__((target("ssse3")))
#define TW_CONVERT_AVX2 1
#define TW_TARGET_AVX2 __attribute__((target("avx2")))
#endif

// MMX only where SSE2 may be missing: the 32-bit builds. Every MMX block run ends with EMMS, so
// that the x87 unit is usable again when it returns.
#if defined(__GNUC__) && defined(__i386__) && !defined(__SSE2__)
#define TW_CONVERT_MMX 1
#define TW_TARGET_MMX __attribute__((target("mmx")))
#endif

#if defined(TW_CONVERT_SSE2)
// Red and blue exchanged and the top byte cleared (0x00BBGGRR): swapping the 16-bit halves
// brings red to the low byte and blue to the third; green comes from the pixel as it was.
TW_TARGET_SSE2 inline __m128i swap_red_blue_sse2(__m128i p) {
  const __m128i swapped = _mm_shufflehi_epi16(_mm_shufflelo_epi16(p, 0xB1), 0xB1);
  return _mm_or_si128(_mm_and_si128(swapped, _mm_set1_epi32(0x00FF00FF)),
                      _mm_and_si128(p, _mm_set1_epi32(0x0000FF00)));
}
#endif

// A variant missing from this build is nullptr; plain is always there.
struct ConverterPaths {
  RowConverter plain;
  RowConverter sse2;
  RowConverter ssse3;
  RowConverter avx2;
  RowConverter mmx;
};

extern const ConverterPaths kPathsRgb32, kPathsBgr32, kPathsRgb24, kPathsBgr24, kPathsRgb565,
    kPathsBgr565, kPathsRgb555, kPathsBgr555;

inline bool convert_avx2_usable() {
#if defined(TW_CONVERT_AVX2)
  // Also false where the system does not save the wide registers.
  return __builtin_cpu_supports("avx2");
#else
  return false;
#endif
}

inline bool convert_mmx_usable() {
#if defined(TW_CONVERT_MMX)
  return __builtin_cpu_supports("mmx");
#else
  return false;
#endif
}

inline bool convert_sse2_usable() {
#if defined(__SSE2__)
  return true;
#elif defined(TW_CONVERT_SSE2)
  return __builtin_cpu_supports("sse2");
#else
  return false;
#endif
}

inline bool convert_ssse3_usable() {
#if defined(TW_CONVERT_SSSE3)
  return __builtin_cpu_supports("ssse3");
#else
  return false;
#endif
}

inline RowConverter converter_fastest(const ConverterPaths &paths) {
  if (paths.avx2 != nullptr && convert_avx2_usable()) return paths.avx2;
  if (paths.ssse3 != nullptr && convert_ssse3_usable()) return paths.ssse3;
  if (paths.sse2 != nullptr && convert_sse2_usable()) return paths.sse2;
  if (paths.mmx != nullptr && convert_mmx_usable()) return paths.mmx;
  return paths.plain;
}

// Whole blocks from the start of the row; returns how many pixels they covered.
using BlockRun = uint32_t (*)(const uint8_t *source, uint8_t *destination, uint32_t count);

// A row: the blocks first, then the pixels left over one at a time with the same formula the
// blocks must reproduce.
template <BlockRun Blocks, uint32_t (*Pixel)(uint32_t), size_t Bytes>
void convert_row(const uint32_t *source, uint8_t *destination, uint32_t count) {
  uint32_t done = 0;
  if constexpr (Blocks != nullptr) {
    done = Blocks(reinterpret_cast<const uint8_t *>(source), destination, count);
  }
  for (uint32_t i = done; i < count; ++i) {
    store_pixel<Bytes>(destination + Bytes * size_t{i}, Pixel(pixel_load(source, i)));
  }
}
