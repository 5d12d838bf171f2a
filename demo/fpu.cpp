#include <cfenv>

#include "demo/main.h"

#if defined(__i386__) || defined(__x86_64__)
namespace {

// x87: every exception masked, 64-bit significand, round to nearest. SSE: every exception
// masked, round to nearest, no flushing of denormals (the low six bits are the status flags).
constexpr uint16_t kX87Control = 0x037F;
constexpr uint32_t kSseControl = 0x1F80, kSseFlags = 0x3F;

// A 32-bit build assumes an x87 alone, so there the processor is asked: ldmxcsr stops one
// without SSE. The answer is read from what the start-up found, at the cost of a load; a local
// static would bring a thread-safe guard, and with it imports Windows XP does not have.
bool has_sse() {
#if defined(__SSE__)
  return true;
#else
  return __builtin_cpu_supports("sse");
#endif
}

uint16_t x87_control() {
  uint16_t control;
  __asm__ volatile("fnstcw %0" : "=m"(control));
  return control;
}

void set_x87_control(uint16_t control) {
  __asm__ volatile("fldcw %0" : : "m"(control));
}

uint32_t sse_control() {
  uint32_t status;
  __asm__ volatile("stmxcsr %0" : "=m"(status));
  return status;
}

void set_sse_control(uint32_t status) {
  __asm__ volatile("ldmxcsr %0" : : "m"(status));
}

}  // namespace
#endif

void fpu_setup() {
#if defined(__i386__) || defined(__x86_64__)
  set_x87_control(kX87Control);
  if (has_sse()) set_sse_control(kSseControl);
#else
  std::fesetround(FE_TONEAREST);
#endif
}

FpuSaved fpu_enter() {
  FpuSaved saved{};
#if defined(__i386__) || defined(__x86_64__)
  saved.x87 = x87_control();
  if (saved.x87 != kX87Control) {
    set_x87_control(kX87Control);
    saved.changed = true;
  }
  if (has_sse()) {
    saved.sse = sse_control();
    if ((saved.sse & ~kSseFlags) != kSseControl) {
      set_sse_control(kSseControl | (saved.sse & kSseFlags));
      saved.changed = true;
    }
  }
#else
  saved.rounding = std::fegetround();
  if (saved.rounding != FE_TONEAREST) {
    std::fesetround(FE_TONEAREST);
    saved.changed = true;
  }
#endif
  return saved;
}

void fpu_leave(const FpuSaved &saved) {
  if (!saved.changed) return;
#if defined(__i386__) || defined(__x86_64__)
  set_x87_control(saved.x87);
  if (has_sse()) set_sse_control((saved.sse & ~kSseFlags) | (sse_control() & kSseFlags));
#else
  std::fesetround(saved.rounding);
#endif
}
