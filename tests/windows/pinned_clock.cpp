// The in-memory platform's clock for the Windows test binaries: the scene's tests pin the tick
// count, but on Windows the scene reads it from kernel32. It calls GetTickCount through the
// import slot __imp__GetTickCount@0; defining that slot here, ahead of kernel32's import
// library, points every such call at the pinned count. demo/ stays exactly as it ships.
#include "platform/headless/headless.h"

namespace {

DWORD tick_count;

DWORD WINAPI pinned_tick_count() {
  return tick_count;
}

}  // namespace

void headless_set_tick_count(DWORD milliseconds) {
  tick_count = milliseconds;
}

extern "C" {
extern DWORD(WINAPI *const tw_tick_count_slot)() __asm__("__imp__GetTickCount@0");
DWORD(WINAPI *const tw_tick_count_slot)() = pinned_tick_count;
}
