#include <time.h>

#include "platform/win32.h"

// The monotonic clock in nanoseconds stands in for the high-resolution counter.
BOOL WINAPI QueryPerformanceCounter(LARGE_INTEGER *count) {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  count->QuadPart = static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
  return TRUE;
}

BOOL WINAPI QueryPerformanceFrequency(LARGE_INTEGER *frequency) {
  frequency->QuadPart = 1000000000;
  return TRUE;
}

// Sleep here already wakes to the millisecond.
MMRESULT WINAPI timeBeginPeriod(UINT) {
  return 0;
}
