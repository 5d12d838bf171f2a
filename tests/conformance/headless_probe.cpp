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

void click(int32_t x, int32_t y) {
  const LPARAM at = LPARAM(uint32_t(y) << 16 | uint32_t(x));
  headless_post(WM_MOUSEMOVE, 0, at);
  headless_post(WM_LBUTTONDOWN, MK_LBUTTON, at);
  headless_post(WM_LBUTTONUP, 0, at);
}

// The chooser's keys are scripted before Alt+Space opens it.
void choose(const WPARAM *keys, int32_t count) {
  stand_in::ChooserEvent events[8]{};
  for (int32_t i = 0; i < count && i < 8; ++i)
    events[i] = {stand_in::ChooserEvent::kKey, keys[i], 0, 0};
  headless_script_chooser(events, count < 8 ? count : 8);
  headless_post(WM_SYSKEYDOWN, VK_SPACE, LPARAM(1 | 1u << 29));
}

}  // namespace

const DriverProbe driver_probe = {
    .start = headless_reset,
    .shown = shown,
    .activate = [] { headless_post(WM_ACTIVATEAPP, TRUE, 0); },
    .key = key,
    .close = [] { headless_post(WM_CLOSE, 0, 0); },
    .refuse = headless_remove_display,
    .click = click,
    .choose = choose,
    .quit_by_signal = true,
};
