/*
 * Reads kernel clocks through clock_gettime and waits through nanosleep, keeping no state between
 * calls.
 */
#include "platform/posix/clock.h"

#include <sched.h>
#include <time.h>

#include <cerrno>

DWORD posix_tick_count() {
  timespec now{};
  clock_gettime(CLOCK_BOOTTIME, &now);
  const uint64_t ms =
      static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
  // Keeps the low 32 bits, so the count passes 4294967295 and restarts at 0 about every 49.7 days.
  return static_cast<DWORD>(ms);
}

int64_t posix_counter() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

int64_t posix_counter_frequency() {
  return 1000000000;
}

void posix_sleep(DWORD milliseconds) {
  if (milliseconds == 0) {
    sched_yield();
    return;
  }
  timespec wait{static_cast<time_t>(milliseconds / 1000),
                static_cast<long>(milliseconds % 1000) * 1000000L};
  // An interrupted nanosleep writes the time left back into wait, so the next call sleeps only the
  // remainder.
  while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
  }
}
