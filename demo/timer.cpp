#include <cstdlib>

#include "demo/main.h"
#include "platform/win32.h"

namespace {

// TARNWEAVE_TICKS=MS pins the tick count at MS, as demo-capture's --ticks does, so that the real
// presenters' frames can be matched with its frames exactly. Read at the first call only, into
// plain variables: a local static would bring a thread-safe guard, and with it imports Windows
// XP does not have.
bool looked = false;
bool pinned = false;
uint32_t pinned_ticks = 0;

// The whole of text as a decimal number from 0 to 4294967295 (digits only, not empty); false for
// anything else, which leaves the clock running.
bool parse_ticks(const char *text, uint32_t &ticks) {
  if (text == nullptr || *text == '\0') return false;
  uint64_t number = 0;
  for (const char *c = text; *c != '\0'; ++c) {
    if (*c < '0' || *c > '9') return false;
    number = number * 10 + static_cast<uint64_t>(*c - '0');
    if (number > UINT32_MAX) return false;
  }
  ticks = static_cast<uint32_t>(number);
  return true;
}

}  // namespace

Real timer_seconds() {
  if (!looked) {
    looked = true;
    pinned = parse_ticks(std::getenv("TARNWEAVE_TICKS"), pinned_ticks);
  }
  const uint32_t ticks = pinned ? pinned_ticks : static_cast<uint32_t>(GetTickCount());
  return static_cast<Real>(ticks) / 1000.0;
}
