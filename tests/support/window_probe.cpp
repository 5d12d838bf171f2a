// A program that goes through the window's functions one step at a time, for the end-to-end
// tests on a real desktop: each press of N takes the next step, and after it one line says what
// the program sees ("step NAME W H", the client area). The steps: the title "Zoë ✓", zoom 3, the
// whole screen in the whole-multiple mode, the window back, the pointer hidden. Escape or the
// window's close ends it with status 0.

#include <cstdio>

#include "present/input.h"
#include "present/presenter.h"
#include "present/window.h"

namespace {

uint32_t frame[320 * 200];

void say(const char *step) {
  int32_t width = 0, height = 0;
  screen_client_size(&width, &height);
  std::printf("step %s %d %d\n", step, width, height);
  std::fflush(stdout);
}

}  // namespace

int main() {
  for (uint32_t &pixel : frame)
    pixel = 0x00FFFFFF;
  screen_set_close_reported(1);
  if (screen_open("Tarnweave window", 320, 200) == 0) return 1;
  struct Step {
    const char *name;
    int32_t (*take)();
  };
  static const Step kSteps[] = {
      {"title", [] { return screen_set_title("Zo\xC3\xAB \xE2\x9C\x93"); }},
      {"zoom", [] { return screen_zoom(3); }},
      {"fullscreen",
       [] { return screen_set_scale(SCREEN_SCALE_WHOLE) & screen_set_fullscreen(1); }},
      {"windowed", [] { return screen_set_fullscreen(0); }},
      {"cursor", [] { return screen_show_cursor(0); }},
  };
  std::printf("open\n");
  screen_flip(frame);
  say("open");
  int next = 0, settle = -1;
  while (!screen_close_requested() && !screen_key_pressed(SCREEN_KEY_ESCAPE)) {
    screen_flip(frame);
    // What the step changed has reached the window a few flips on.
    if (settle > 0 && --settle == 0) say(kSteps[next - 1].name);
    if (screen_key_pressed('N') && next < static_cast<int>(sizeof kSteps / sizeof kSteps[0])) {
      if (kSteps[next].take() != 1) std::printf("refused %s\n", kSteps[next].name);
      ++next;
      settle = 10;
    }
  }
  screen_close();
  return 0;
}
