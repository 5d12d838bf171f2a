// The in-memory desktop's probe: its screen is memory, its user a queue of scripted messages.

#include "platform/headless/headless.h"
#include "tests/conformance/probe.h"

namespace {

// In a mode of the program's own the whole screen is its; otherwise its window's client area.
bool shown(std::vector<uint32_t> &pixels, int32_t &width, int32_t &height) {
  const HeadlessScreen screen = headless_screen();
  const RECT client =
      headless_display().changed ? RECT{0, 0, screen.width, screen.height} : headless_client_rect();
  if (screen.bytes_per_pixel != 4) return false;
  width = client.right - client.left, height = client.bottom - client.top;
  pixels.assign(size_t(width) * size_t(height), 0);
  for (int32_t y = 0; y < height; ++y) {
    const auto *row = reinterpret_cast<const uint32_t *>(screen.bytes + size_t(client.top + y) *
                                                                            size_t(screen.pitch));
    for (int32_t x = 0; x < width; ++x)
      pixels[size_t(y) * size_t(width) + size_t(x)] = row[client.left + x] & 0xFFFFFF;
  }
  return true;
}

void key(WPARAM virtual_key) {
  headless_post(WM_KEYDOWN, virtual_key, 1);
  headless_post(WM_KEYUP, virtual_key, LPARAM(0xC0000001u));
}

}  // namespace

const DriverProbe driver_probe = {
    .start = headless_reset,
    .shown = shown,
    .activate = [] { headless_post(WM_ACTIVATEAPP, TRUE, 0); },
    .key = key,
    .close = [] { headless_post(WM_CLOSE, 0, 0); },
    .refuse = [] { headless_fail(HeadlessCall::kDirectDrawCreate, 1); },
};
