#include <cfenv>

#include "demo/main.h"

void fpu_setup() {
#if defined(__i386__) || defined(__x86_64__)
  // x87: every exception masked, 64-bit significand, round to nearest.
  const uint16_t control = 0x037F;
  __asm__ volatile("fldcw %0" : : "m"(control));
  // SSE: every exception masked, round to nearest, no flushing of denormals. A 32-bit build
  // assumes an x87 alone, so there the processor is asked first: ldmxcsr stops one without SSE.
#if !defined(__SSE__)
  if (__builtin_cpu_supports("sse"))
#endif
  {
    const uint32_t status = 0x1F80;
    __asm__ volatile("ldmxcsr %0" : : "m"(status));
  }
#else
  std::fesetround(FE_TONEAREST);
#endif
}
