// A windowed program with a SIGTERM handler of its own, installed before the presenter opens, for
// the end-to-end test that the presenter leaves such a handler alone: it prints "open" once its
// window is there and, at the first flip after the signal, "sigterm", and ends with status 3. The
// input itself is the key tester's (examples/keys.c).

#include <signal.h>

#include <cstdio>

#include "present/input.h"
#include "present/presenter.h"

namespace {

uint32_t frame[640 * 480];
volatile sig_atomic_t terminated;

void on_sigterm(int) {
  terminated = 1;
}

}  // namespace

int main() {
  struct sigaction action {};
  action.sa_handler = on_sigterm;
  sigemptyset(&action.sa_mask);
  sigaction(SIGTERM, &action, nullptr);
  screen_set_close_reported(1);
  if (screen_open("Tarnweave own handler", 640, 480) == 0) return 1;
  std::puts("open");
  std::fflush(stdout);
  while (terminated == 0 && !screen_close_requested())
    screen_flip(frame);
  std::puts(terminated != 0 ? "sigterm" : "close");
  std::fflush(stdout);
  screen_close();
  return terminated != 0 ? 3 : 0;
}
