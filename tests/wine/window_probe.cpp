// The window's functions on real Windows (or Wine), in one run of several cases on a screen of
// 1920 x 1200: every zoom gives a client area of exactly the factor times the frame, and the
// pointer maps through it; the caption takes UTF-8; the pointer hides; the whole screen is
// covered with the picture's aspect kept, and the window comes back. It prints one line a check,
// "ok ..." or "FAIL ...", and ends with the number of failures as its status.

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cwchar>

#include "present/input.h"
#include "present/presenter.h"
#include "present/window.h"

namespace {

uint32_t frame[640 * 480];
int failures;

void check(bool good, const char *what, long got_a, long got_b, long want_a, long want_b) {
  std::printf("%s %s: %ld %ld (want %ld %ld)\n", good ? "ok" : "FAIL", what, got_a, got_b, want_a,
              want_b);
  std::fflush(stdout);
  if (!good) ++failures;
}

void expect_pair(const char *what, long got_a, long got_b, long want_a, long want_b) {
  check(got_a == want_a && got_b == want_b, what, got_a, got_b, want_a, want_b);
}

// A few flips, so that what the system sends after a change has arrived.
void flips(int count) {
  for (int i = 0; i < count; ++i) {
    screen_flip(frame);
    Sleep(20);
  }
}

void expect_client(const char *what, HWND window, long width, long height) {
  RECT client{};
  GetClientRect(window, &client);
  expect_pair(what, client.right, client.bottom, width, height);
  int32_t reported_width = 0, reported_height = 0;
  screen_client_size(&reported_width, &reported_height);
  expect_pair("  as screen_client_size reports it", reported_width, reported_height, width, height);
}

// The pointer at a client position, as the window's own message brings it.
void expect_mouse(const char *what, HWND window, int x, int y, long want_x, long want_y) {
  PostMessageA(window, WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
  screen_flip(frame);
  int32_t got_x = 0, got_y = 0;
  screen_mouse(&got_x, &got_y);
  expect_pair(what, got_x, got_y, want_x, want_y);
}

HWND open(const char *title, int32_t width, int32_t height) {
  if (screen_open(title, width, height) == 0) {
    std::printf("FAIL the open of %dx%d\n", width, height);
    std::exit(100);
  }
  flips(5);
  return FindWindowA(title, nullptr);
}

}  // namespace

int main() {
  // Out of the windows' way: the real pointer sends no moves of its own into the cases.
  SetCursorPos(0, 0);
  const HWND small = open("window probe", 320, 200);
  char what[64];
  for (int32_t factor = 1; factor <= 5; ++factor) {
    check(screen_zoom(factor) == 1, "screen_zoom takes the factor", factor, 0, factor, 0);
    flips(3);
    std::snprintf(what, sizeof what, "zoom %d: the client area", factor);
    expect_client(what, small, 320L * factor, 200L * factor);
  }
  screen_zoom(2);
  flips(3);
  expect_mouse("zoom 2: (200, 120) is the frame's", small, 200, 120, 100, 60);
  expect_mouse("zoom 2: the last pixel", small, 639, 399, 319, 199);
  check(screen_zoom(0) == 0 && screen_zoom(52) == 0, "factors that do not fit are refused", 0, 0, 0,
        0);

  check(screen_set_title("Zo\xC3\xAB \xE2\x9C\x93") == 1, "the title is taken", 0, 0, 0, 0);
  // Read as the system keeps it: a narrow window's own WM_GETTEXT would give the code page's.
  wchar_t caption[32] = {};
  DefWindowProcW(small, WM_GETTEXT, 32, reinterpret_cast<LPARAM>(caption));
  check(std::wcscmp(caption, L"Zo\u00EB \u2713") == 0, "the caption is the UTF-8 title", caption[2],
        caption[4], 0xEB, 0x2713);
  check(screen_set_title("\xC3") == 0, "bytes that are not UTF-8 are refused", 0, 0, 0, 0);

  screen_show_cursor(0);
  check(GetCursor() == nullptr, "the pointer hidden", 0, 0, 0, 0);
  screen_show_cursor(1);
  check(GetCursor() != nullptr, "the pointer shown", 0, 0, 0, 0);
  screen_close();

  // The demo's frame, zoom 2: 1280 x 960, not the outer size doubled.
  const HWND large = open("window probe 640", 640, 480);
  screen_zoom(2);
  flips(3);
  expect_client("640 x 480 at zoom 2: the client area", large, 1280, 960);

  // The whole screen: 640 x 480 shown 1600 x 1200 from x = 160, bars beside it.
  check(screen_set_fullscreen(1) == 1, "the whole screen is taken", 0, 0, 0, 0);
  screen_flip(frame);
  check(screen_resized() == 1, "the flip after says the size changed", screen_resized(), 0, 1, 0);
  flips(5);
  expect_client("covering: the client area", large, GetSystemMetrics(SM_CXSCREEN),
                GetSystemMetrics(SM_CYSCREEN));
  expect_mouse("covering: the picture's first pixel", large, 160, 0, 0, 0);
  expect_mouse("covering: the bar left of it", large, 159, 600, -1, 240);
  check(screen_set_fullscreen(0) == 1, "the window is given back", 0, 0, 0, 0);
  flips(5);
  expect_client("given back: the client area", large, 1280, 960);
  screen_close();
  std::printf("%d failed\n", failures);
  return failures;
}
