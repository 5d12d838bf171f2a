// The null driver's probe: its display has no user, so what one would do arrives as the
// messages a driver's pump posts for it.

#include "platform/core/core.h"
#include "tests/conformance/probe.h"

namespace {

void key(WPARAM virtual_key) {
  stand_in::post(nullptr, WM_KEYDOWN, virtual_key, 1);
  stand_in::post(nullptr, WM_KEYUP, virtual_key, LPARAM(0xC0000001u));
}

void click(int32_t x, int32_t y) {
  const LPARAM at = LPARAM(uint32_t(y) << 16 | uint32_t(x));
  stand_in::post(nullptr, WM_MOUSEMOVE, 0, at);
  stand_in::post(nullptr, WM_LBUTTONDOWN, MK_LBUTTON, at);
  stand_in::post(nullptr, WM_LBUTTONUP, 0, at);
}

}  // namespace

const DriverProbe driver_probe = {
    .key = key,
    .close = [] { stand_in::post(nullptr, WM_CLOSE, 0, 0); },
    .click = click,
};
