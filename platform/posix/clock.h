#pragma once

// The clock of a POSIX system, for the drivers that run on one.

#include <cstdint>

#include "platform/win32.h"

// Time since boot, suspended time included, as a wrapping 32-bit count of milliseconds.
DWORD posix_tick_count();
// The monotonic clock in nanoseconds, and its frequency.
int64_t posix_counter();
int64_t posix_counter_frequency();
// Waits for the milliseconds given, whatever signals come meanwhile; 0 gives up the time slice.
void posix_sleep(DWORD milliseconds);
