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
