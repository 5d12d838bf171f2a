#pragma once

// The instruction-set variants behind draw_line_add: it takes the fastest this processor runs,
// and the tests run each on its own, so that a path the test machine would not choose is still
// checked.

#include "draw/framebuffer.h"

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define TW_LINE_SSE2 1
#define TW_TARGET_LINE_SSE2 __attribute__((target("sse2")))
#endif

using LineFunction = void (*)(Framebuffer &framebuffer, int32_t x1, int32_t y1, int32_t x2,
                              int32_t y2, uint32_t colour);

// A variant missing from this build is nullptr; plain is always there.
struct LinePaths {
  LineFunction plain;
  LineFunction sse2;
};

extern const LinePaths kPathsLineAdd;

// Always true where the build itself assumes SSE2 (x86-64); asked of the processor on 32-bit x86.
inline bool line_sse2_usable() {
#if defined(__SSE2__)
  return true;
#elif defined(TW_LINE_SSE2)
  return __builtin_cpu_supports("sse2");
#else
  return false;
#endif
}
