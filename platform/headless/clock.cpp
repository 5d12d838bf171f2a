#include "platform/headless/headless.h"

namespace {
DWORD tick_count;
}

void headless_set_tick_count(DWORD milliseconds) {
  tick_count = milliseconds;
}

DWORD GetTickCount(void) {
  return tick_count;
}

// The high-resolution counter follows the same pinned clock, in microseconds.
BOOL WINAPI QueryPerformanceCounter(LARGE_INTEGER *count) {
  count->QuadPart = static_cast<int64_t>(tick_count) * 1000;
  return TRUE;
}

BOOL WINAPI QueryPerformanceFrequency(LARGE_INTEGER *frequency) {
  frequency->QuadPart = 1000000;
  return TRUE;
}
