// The window's own functions in the windowed presenter on the in-memory desktop: the caption,
// the pointer's visibility, the whole screen and back, the scale modes as they reach the screen,
// the resize notice, and what each does with bad arguments or without a window.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/core/core.h"
#include "platform/headless/headless.h"
#include "present/input.h"
#include "present/presenter.h"
#include "present/window.h"
#include "tests/support/headless_log.h"

namespace {

constexpr int32_t kWidth = 320, kHeight = 200;
constexpr uint32_t kWhite = 0x00FFFFFF;
uint32_t frame[kWidth * kHeight];

LPARAM at(int x, int y) {
  return static_cast<LPARAM>((static_cast<uintptr_t>(static_cast<uint16_t>(y)) << 16) |
                             static_cast<uint16_t>(x));
}

class Window : public ::testing::Test {
 protected:
  void SetUp() override {
    screen_close();
    screen_set_scale(SCREEN_SCALE_STRETCH);
    headless_reset();
    for (uint32_t &pixel : frame)
      pixel = kWhite;
  }
  void TearDown() override {
    screen_close();
    screen_set_scale(SCREEN_SCALE_STRETCH);
  }
  static void open() { ASSERT_EQ(screen_open("window", kWidth, kHeight), 1); }
  static HWND window() { return stand_in::handle_of(stand_in::program_window()); }
  // Straight to the window procedure, as the system sends WM_SETCURSOR.
  static LRESULT send_to_window(UINT message, LPARAM lparam) {
    return stand_in::send(window(), message, reinterpret_cast<WPARAM>(window()), lparam);
  }
  // The client area made width x height at the screen's origin, as the user's resize does.
  static void resize(int32_t width, int32_t height) {
    SetWindowPos(window(), nullptr, 0, 0, width + 2 * kHeadlessFrame,
                 height + 2 * kHeadlessFrame + kHeadlessCaption, 0);
  }
  // The screen's pixel, 32-bit on the default desktop.
  static uint32_t screen_pixel(LONG x, LONG y) {
    const HeadlessScreen screen = headless_screen();
    uint32_t pixel = 0;
    std::memcpy(&pixel, screen.bytes + y * screen.pitch + x * 4, 4);
    return pixel & 0x00FFFFFF;
  }
  // Client pixels that are not white inside the rectangle and black outside it.
  static int32_t wrong_pixels(int32_t client_width, int32_t client_height, RECT picture) {
    const RECT client = headless_client_rect();
    int32_t wrong = 0;
    for (LONG y = 0; y < client_height; ++y) {
      for (LONG x = 0; x < client_width; ++x) {
        const bool inside =
            x >= picture.left && x < picture.right && y >= picture.top && y < picture.bottom;
        wrong += screen_pixel(client.left + x, client.top + y) != (inside ? kWhite : 0u);
      }
    }
    return wrong;
  }
  static std::vector<int32_t> mouse() {
    int32_t x = -99, y = -99;
    screen_mouse(&x, &y);
    return {x, y};
  }
};

struct ScaleCase {
  const char *name;
  int32_t mode;
  int32_t client_width, client_height;
  RECT picture;  // in client coordinates
};

const ScaleCase kScaleCases[] = {
    {"aspect, bars left and right", SCREEN_SCALE_ASPECT, 600, 200, {140, 0, 460, 200}},
    {"aspect, bars above and below", SCREEN_SCALE_ASPECT, 320, 400, {0, 100, 320, 300}},
    {"aspect, scaled up", SCREEN_SCALE_ASPECT, 700, 300, {110, 0, 590, 300}},
    {"whole, twice, centred", SCREEN_SCALE_WHOLE, 700, 450, {30, 25, 670, 425}},
    {"whole, smaller than the frame", SCREEN_SCALE_WHOLE, 300, 150, {30, 0, 270, 150}},
};

// Each mode's picture goes where its arithmetic says and the rest of the client area, white
// until then from a stretched frame, turns black; one small surface stands for the bars.
TEST_F(Window, AspectAndWholeShowThePictureBetweenBlackBars) {
  for (const ScaleCase &c : kScaleCases) {
    SCOPED_TRACE(c.name);
    SetUp();
    open();
    resize(c.client_width, c.client_height);
    ASSERT_EQ(screen_flip(frame), 1);
    EXPECT_EQ(wrong_pixels(c.client_width, c.client_height, {0, 0, 9999, 9999}), 0);
    ASSERT_EQ(screen_set_scale(c.mode), 1);
    headless_clear_log();
    ASSERT_EQ(screen_flip(frame), 1);
    ASSERT_EQ(screen_flip(frame), 1);
    EXPECT_EQ(wrong_pixels(c.client_width, c.client_height, c.picture), 0);
    EXPECT_EQ(count_logged("CreateSurface"), 1);
    screen_close();
    EXPECT_EQ(headless_live_objects(), 0);
  }
}

// Stretching makes no surface beyond the two it always made, and a black pixel the display
// refuses leaves the bars as they were while the picture still goes where it belongs.
TEST_F(Window, TheBarsSurfaceIsMadeOnlyWhenNeededAndItsFailureSparesThePicture) {
  open();
  resize(600, 200);
  screen_flip(frame);
  EXPECT_EQ(count_logged("CreateSurface"), 2);
  headless_fail(HeadlessCall::kCreateSurface, 0);
  screen_set_scale(SCREEN_SCALE_ASPECT);
  for (uint32_t &pixel : frame)
    pixel = 0x00102030;
  ASSERT_EQ(screen_flip(frame), 1);
  const RECT client = headless_client_rect();
  EXPECT_EQ(screen_pixel(client.left + 140, client.top), 0x00102030u);
  EXPECT_EQ(screen_pixel(client.left + 139, client.top), kWhite);  // left as it was
}

TEST_F(Window, TheScaleModeTakesOnlyItsThreeValuesAtAnyTime) {
  EXPECT_EQ(screen_set_scale(SCREEN_SCALE_WHOLE), 1);  // before the open too
  for (const int32_t bad : {3, -1, INT32_MIN, INT32_MAX}) {
    EXPECT_EQ(screen_set_scale(bad), 0);
  }
  open();
  resize(700, 450);
  headless_post(WM_MOUSEMOVE, 0, at(30, 25));
  screen_flip(frame);
  EXPECT_EQ(mouse(), (std::vector<int32_t>{0, 0}));  // still whole: the picture is at (30, 25)
}

TEST_F(Window, ResizedSaysTheClientAreaChangedDuringTheLastFlip) {
  EXPECT_EQ(screen_resized(), 0);
  open();
  screen_flip(frame);
  EXPECT_EQ(screen_resized(), 0);
  resize(500, 300);
  screen_flip(frame);
  EXPECT_EQ(screen_resized(), 1);
  screen_flip(frame);
  EXPECT_EQ(screen_resized(), 0);
  screen_zoom(3);
  screen_flip(nullptr);  // no frame shown: the size is read all the same
  EXPECT_EQ(screen_resized(), 1);
  screen_zoom(3);
  screen_flip(frame);
  EXPECT_EQ(screen_resized(), 0);  // asked again for the size it has
  screen_close();
  EXPECT_EQ(screen_resized(), 0);
}

TEST_F(Window, TheTitleIsSetFromUtf8AndRefusedOtherwise) {
  EXPECT_EQ(screen_set_title("early"), 0);
  open();
  headless_clear_log();
  EXPECT_EQ(screen_set_title("Zo\xC3\xAB \xE2\x9C\x93 \xF0\x9F\x98\x80"), 1);
  EXPECT_EQ(count_logged("SetWindowTextA(Zo\xC3\xAB \xE2\x9C\x93 \xF0\x9F\x98\x80)"), 1);
  EXPECT_EQ(screen_set_title(""), 1);
  const std::string longest(1023, 'x');
  EXPECT_EQ(screen_set_title(longest.c_str()), 1);
  headless_clear_log();
  const std::string too_long(1024, 'x');
  const char *const kBad[] = {
      "\xC3",              // cut short
      "a\xC3(",            // no continuation
      "\x80",              // a continuation alone
      "\xC0\xAF",          // overlong
      "\xE0\x80\xAF",      // overlong
      "\xED\xA0\x80",      // a surrogate
      "\xF4\x90\x80\x80",  // beyond U+10FFFF
      "\xFF",
      too_long.c_str(),
  };
  for (const char *bad : kBad) {
    EXPECT_EQ(screen_set_title(bad), 0) << bad;
  }
  EXPECT_EQ(screen_set_title(nullptr), 0);
  EXPECT_EQ(count_logged("SetWindowTextA"), 0);
  screen_close();
  EXPECT_EQ(screen_set_title("late"), 0);
}

TEST_F(Window, TheCursorHidesOverThePictureOnly) {
  EXPECT_EQ(screen_show_cursor(0), 0);
  open();
  EXPECT_EQ(screen_show_cursor(0), 1);
  EXPECT_TRUE(headless_cursor_hidden());  // at once
  constexpr LPARAM kCaption = 2;
  EXPECT_EQ(send_to_window(WM_SETCURSOR, HTCLIENT), TRUE);
  EXPECT_TRUE(headless_cursor_hidden());
  headless_clear_log();
  send_to_window(WM_SETCURSOR, kCaption);
  EXPECT_EQ(count_logged("DefWindowProcA(0x20"), 1);  // the frame's own pointer
  EXPECT_EQ(screen_show_cursor(7), 1);                // any other value shows it
  EXPECT_FALSE(headless_cursor_hidden());
  headless_clear_log();
  send_to_window(WM_SETCURSOR, HTCLIENT);
  EXPECT_EQ(count_logged("DefWindowProcA(0x20"), 1);
  screen_show_cursor(0);
  screen_close();
  EXPECT_EQ(screen_show_cursor(1), 0);
  // A new open shows it again.
  open();
  headless_clear_log();
  send_to_window(WM_SETCURSOR, HTCLIENT);
  EXPECT_EQ(count_logged("DefWindowProcA(0x20"), 1);
}

// Covering the screen: no frame, the whole screen, the aspect kept (stretch counts as aspect),
// the pointer through it; and back to the window exactly as it was, by 0 or by a zoom.
TEST_F(Window, FullscreenCoversTheScreenKeepingTheAspectAndGivesTheWindowBack) {
  EXPECT_EQ(screen_set_fullscreen(1), 0);
  open();
  const RECT opened = headless_window_rect();
  screen_flip(frame);
  headless_clear_log();
  EXPECT_EQ(screen_set_fullscreen(1), 1);
  EXPECT_EQ(count_logged("SetWindowLongA(-16, 0x90000000)"), 1);
  EXPECT_EQ(count_logged("SetWindowPos((nil), 0, 0, 1024, 768, 0x20)"), 1);
  const RECT client = headless_client_rect();
  EXPECT_EQ(client.left, 0);
  EXPECT_EQ(client.right, 1024);
  EXPECT_EQ(client.bottom, 768);
  headless_post(WM_MOUSEMOVE, 0, at(512, 64));
  ASSERT_EQ(screen_flip(frame), 1);
  EXPECT_EQ(screen_resized(), 1);
  int32_t width = 0, height = 0;
  screen_client_size(&width, &height);
  EXPECT_EQ(width, 1024);
  EXPECT_EQ(height, 768);
  // 320 x 200 shown 1024 x 640 from row 64.
  EXPECT_EQ(mouse(), (std::vector<int32_t>{160, 0}));
  EXPECT_EQ(wrong_pixels(1024, 768, {0, 64, 1024, 704}), 0);

  headless_clear_log();
  EXPECT_EQ(screen_set_fullscreen(2), 1);  // already so: nothing done
  EXPECT_EQ(count_logged("SetWindowPos"), 0);
  EXPECT_EQ(screen_set_fullscreen(0), 1);
  EXPECT_EQ(count_logged("SetWindowLongA(-16, 0x10cf0000)"), 1);
  RECT back = headless_window_rect();
  EXPECT_EQ(std::memcmp(&back, &opened, sizeof back), 0);
  EXPECT_EQ(screen_set_fullscreen(0), 1);

  // The menu's zoom leaves the whole screen for a window of that zoom.
  screen_set_fullscreen(1);
  EXPECT_EQ(screen_zoom(2), 1);
  back = headless_client_rect();
  EXPECT_EQ(back.right - back.left, 640);
  EXPECT_EQ(back.bottom - back.top, 400);
  EXPECT_EQ(screen_set_fullscreen(0), 1);  // already a window
  EXPECT_EQ(headless_client_rect().right - headless_client_rect().left, 640);
  screen_close();
  EXPECT_EQ(screen_set_fullscreen(0), 0);
}

}  // namespace
