// A program that says exactly what input it was given, for the end-to-end tests on a real
// desktop, under Wine and in the page. After each flip it prints one line for each thing that
// happened: "down K", "up K" and "repeat K" (virtual keys, in decimal), "text UTF-8", "move X Y"
// (frame pixels), "press B X Y" and "release B X Y", "wheel N", "active A", "client W H" (at the
// open, then at every change). F1 and F2 ask for zoom 1 and 2. Escape and the window's close are
// its own: it prints "escape" or "close",
// closes, writes everything it printed to the file named by its first argument, and returns 0.
// With a second argument "own-sigterm" it handles SIGTERM itself: it prints "sigterm" and ends
// with status 3 at the next flip.

#include <signal.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "present/input.h"
#include "present/presenter.h"

namespace {

uint32_t frame[640 * 480];
volatile sig_atomic_t terminated;

#if !defined(_WIN32)
void on_sigterm(int) {
  terminated = 1;
}
#endif
char record[1 << 16];
size_t recorded;

void note(const char *format, ...) {
  char line[512];
  va_list arguments;
  va_start(arguments, format);
  const int length = std::vsnprintf(line, sizeof line, format, arguments);
  va_end(arguments);
  if (length <= 0) return;
  const size_t size =
      static_cast<size_t>(length) < sizeof line ? static_cast<size_t>(length) : sizeof line - 1;
  if (recorded + size <= sizeof record) {
    std::memcpy(record + recorded, line, size);
    recorded += size;
  }
  std::fputs(line, stdout);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char **argv) {
#if !defined(_WIN32)
  if (argc > 2 && std::strcmp(argv[2], "own-sigterm") == 0) {
    struct sigaction action {};
    action.sa_handler = on_sigterm;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
  }
#endif
  screen_set_close_reported(1);
  screen_set_menu_button(0);
  if (screen_open("Tarnweave input", 640, 480) == 0) return 1;
  note("open\n");
  int32_t x = 0, y = 0, active = -1, width = 0, height = 0;
  screen_client_size(&width, &height);
  note("client %d %d\n", width, height);
  for (uint32_t &pixel : frame)
    pixel = 0x00304050;
  const char *ending = nullptr;
  while (ending == nullptr) {
    screen_flip(frame);
    for (int32_t key = 0; key < 256; ++key) {
      if (screen_key_pressed(key)) note("down %d\n", key);
    }
    for (int32_t key = 0; key < 256; ++key) {
      if (screen_key_released(key)) note("up %d\n", key);
    }
    for (int32_t key = 0; key < 256; ++key) {
      if (screen_key_repeated(key)) note("repeat %d\n", key);
    }
    if (*screen_text() != '\0') note("text %s\n", screen_text());
    int32_t now_x = 0, now_y = 0;
    screen_mouse(&now_x, &now_y);
    if (now_x != x || now_y != y) note("move %d %d\n", now_x, now_y);
    x = now_x;
    y = now_y;
    for (int32_t button = 0; button < 3; ++button) {
      if (screen_button_pressed(button)) note("press %d %d %d\n", button, x, y);
      if (screen_button_released(button)) note("release %d %d %d\n", button, x, y);
    }
    if (screen_wheel() != 0) note("wheel %d\n", screen_wheel());
    if (screen_active() != active) note("active %d\n", screen_active());
    active = screen_active();
    int32_t now_width = 0, now_height = 0;
    screen_client_size(&now_width, &now_height);
    if (now_width != width || now_height != height) note("client %d %d\n", now_width, now_height);
    width = now_width;
    height = now_height;
    if (screen_key_pressed(SCREEN_KEY_F1)) screen_zoom(1);
    if (screen_key_pressed(SCREEN_KEY_F1 + 1)) screen_zoom(2);
    if (screen_key_pressed(SCREEN_KEY_ESCAPE)) ending = "escape";
    if (screen_close_requested()) ending = "close";
    if (terminated != 0) {
      note("sigterm\n");
      screen_close();
      return 3;
    }
  }
  note("%s\n", ending);
  screen_close();
  if (argc > 1) {
    std::FILE *file = std::fopen(argv[1], "wb");
    if (file == nullptr) return 1;
    const bool written = std::fwrite(record, 1, recorded, file) == recorded;
    if (std::fclose(file) != 0 || !written) return 1;
  }
  return 0;
}
