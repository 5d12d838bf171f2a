/*
 * Turns millisecond ticks into seconds, wrapping to zero after about 49.7 days.
 */
#include "demo/main.h"
#include "platform/win32.h"

Real timer_seconds() {
  return static_cast<Real>(static_cast<uint32_t>(GetTickCount())) / 1000.0;
}
