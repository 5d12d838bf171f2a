#include <time.h>

#include "platform/win32.h"

// Time since boot, suspended time included, as a wrapping 32-bit count of milliseconds.
DWORD GetTickCount(void) {
  timespec now{};
  clock_gettime(CLOCK_BOOTTIME, &now);
  const uint64_t ms =
      static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
  return static_cast<DWORD>(ms);
}
