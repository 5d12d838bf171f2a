#include "demo/scene.h"
#include "platform/win32.h"

long double timer_seconds() {
  return static_cast<long double>(static_cast<uint32_t>(GetTickCount())) / 1000.0L;
}
