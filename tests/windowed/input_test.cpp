// The input that the windowed presenter reports after each flip, from scripted messages on the
// in-memory desktop: keys, characters, the pointer through the zoom and the stretch, buttons, the
// wheel, activity, the client size; the close the program answers; bad arguments.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/core.h"
#include "platform/headless/headless.h"
#include "present/input.h"
#include "present/input_state.h"
#include "present/presenter.h"
#include "present/window.h"
#include "tests/support/frame_sizes.h"
#include "tests/support/headless_log.h"

namespace {

constexpr const char *kTitle = "input";
uint32_t frame[640 * 480];

LPARAM at(int x, int y) {
  return static_cast<LPARAM>((static_cast<uintptr_t>(static_cast<uint16_t>(y)) << 16) |
                             static_cast<uint16_t>(x));
}

constexpr LPARAM kRepeat = LPARAM{1} << 30;

class Input : public ::testing::Test {
 protected:
  void SetUp() override {
    screen_close();
    screen_set_close_reported(0);
    screen_set_menu_button(1);
    screen_set_scale(SCREEN_SCALE_STRETCH);
    headless_reset();
  }
  void TearDown() override {
    screen_close();
    screen_set_close_reported(0);
    screen_set_menu_button(1);
    screen_set_scale(SCREEN_SCALE_STRETCH);
  }
  void open() { ASSERT_EQ(screen_open(kTitle, 640, 480), 1); }
  static void flip() { EXPECT_EQ(screen_flip(frame), 1); }
  // The presenter's window made client_width x client_height, as the user's stretch does.
  static void stretch(int32_t client_width, int32_t client_height) {
    const HWND window = stand_in::handle_of(stand_in::program_window());
    SetWindowPos(window, nullptr, 0, 0, client_width + 2 * kHeadlessFrame,
                 client_height + 2 * kHeadlessFrame + kHeadlessCaption, 0);
  }
  static std::vector<int32_t> mouse() {
    int32_t x = -99, y = -99;
    screen_mouse(&x, &y);
    return {x, y};
  }
};

struct KeyState {
  int32_t key, held, pressed, released;
};

void expect_keys(const std::vector<KeyState> &states) {
  for (const KeyState &s : states) {
    SCOPED_TRACE(s.key);
    EXPECT_EQ(screen_key_held(s.key), s.held);
    EXPECT_EQ(screen_key_pressed(s.key), s.pressed);
    EXPECT_EQ(screen_key_released(s.key), s.released);
  }
}

TEST_F(Input, KeysAreHeldPressedAndReleasedFlipByFlip) {
  open();
  headless_post(WM_KEYDOWN, 'A', 1);
  headless_post(WM_KEYDOWN, 'A', 1 | kRepeat);  // a repeat is no new press
  headless_post(WM_KEYDOWN, VK_SHIFT, 1);
  headless_post(WM_SYSKEYDOWN, VK_MENU, 1 | (LPARAM{1} << 29));
  headless_post(WM_KEYDOWN, 0x10000 | (VK_F1 + 11), 1);  // only the low byte is the key
  flip();
  expect_keys({{'A', 1, 1, 0},
               {SCREEN_KEY_SHIFT, 1, 1, 0},
               {SCREEN_KEY_ALT, 1, 1, 0},
               {SCREEN_KEY_F12, 1, 1, 0},
               {'B', 0, 0, 0}});

  headless_post(WM_KEYUP, 'A', 1);
  headless_post(WM_SYSKEYUP, VK_MENU, 1);
  headless_post(WM_KEYDOWN, 'B', 1);  // down and up within one flip
  headless_post(WM_KEYUP, 'B', 1);
  flip();
  expect_keys(
      {{'A', 0, 0, 1}, {SCREEN_KEY_SHIFT, 1, 0, 0}, {SCREEN_KEY_ALT, 0, 0, 1}, {'B', 0, 1, 1}});

  flip();  // nothing new: the edges are gone, what is held stays
  expect_keys({{'A', 0, 0, 0}, {SCREEN_KEY_SHIFT, 1, 0, 0}, {'B', 0, 0, 0}});

  // Keys outside 0 to 255 are never anything.
  for (const int32_t key : {-1, 256, INT32_MIN, INT32_MAX}) {
    EXPECT_EQ(screen_key_held(key) | screen_key_pressed(key) | screen_key_released(key), 0);
  }
}

// The desktop's repeats of a key held: repeated in the flips they come in, never pressed again;
// a repeat of a key not seen down (held as the window got the focus) is its press.
TEST_F(Input, AHeldKeySaysWhenItRepeats) {
  open();
  headless_post(WM_KEYDOWN, VK_BACK, 1);
  flip();
  EXPECT_EQ(screen_key_repeated(SCREEN_KEY_BACKSPACE), 0);
  headless_post(WM_KEYDOWN, VK_BACK, 1 | kRepeat);
  headless_post(WM_KEYDOWN, VK_BACK, 1 | kRepeat);
  headless_post(WM_KEYDOWN, 'X', 1 | kRepeat);
  flip();
  EXPECT_EQ(screen_key_repeated(SCREEN_KEY_BACKSPACE), 1);
  EXPECT_EQ(screen_key_pressed(SCREEN_KEY_BACKSPACE), 0);
  expect_keys({{'X', 1, 1, 0}});
  EXPECT_EQ(screen_key_repeated('X'), 0);
  headless_post(WM_KEYUP, VK_BACK, 1 | kRepeat | static_cast<LPARAM>(uintptr_t{1} << 31));
  flip();
  EXPECT_EQ(screen_key_repeated(SCREEN_KEY_BACKSPACE), 0);
  EXPECT_EQ(screen_key_released(SCREEN_KEY_BACKSPACE), 1);
  for (const int32_t key : {-1, 256, INT32_MIN, INT32_MAX})
    EXPECT_EQ(screen_key_repeated(key), 0);
}

// Windows keeps Print Screen's press for itself and sends its release alone: that is a press and
// a release in one flip, and a press that does come is not doubled.
TEST_F(Input, PrintScreensReleaseAloneIsItsPressToo) {
  open();
  headless_post(WM_KEYUP, VK_SNAPSHOT, 1);
  flip();
  expect_keys({{SCREEN_KEY_PRINT_SCREEN, 0, 1, 1}});
  headless_post(WM_KEYDOWN, VK_SNAPSHOT, 1);
  flip();
  headless_post(WM_KEYUP, VK_SNAPSHOT, 1);
  flip();
  expect_keys({{SCREEN_KEY_PRINT_SCREEN, 0, 0, 1}});
  headless_post(WM_KEYUP, 'P', 1);  // other keys let go unseen stay unseen
  flip();
  expect_keys({{'P', 0, 0, 0}});
}

TEST_F(Input, AWindowThatStopsBeingActiveLetsGoOfEverything) {
  open();
  EXPECT_EQ(screen_active(), 1);
  headless_post(WM_KEYDOWN, SCREEN_KEY_SPACE, 1);
  headless_post(WM_LBUTTONDOWN, MK_LBUTTON, at(5, 5));
  flip();
  headless_post(WM_ACTIVATEAPP, FALSE, 0);
  flip();
  EXPECT_EQ(screen_active(), 0);
  expect_keys({{SCREEN_KEY_SPACE, 0, 0, 1}});
  EXPECT_EQ(screen_button_held(SCREEN_BUTTON_LEFT), 0);
  EXPECT_EQ(screen_button_released(SCREEN_BUTTON_LEFT), 1);
  headless_post(WM_ACTIVATEAPP, TRUE, 0);
  flip();
  EXPECT_EQ(screen_active(), 1);
}

TEST_F(Input, CharactersComeAsUtf8AndControlCharactersAsKeysOnly) {
  open();
  for (const WPARAM unit : {WPARAM{'h'}, WPARAM{0x0D}, WPARAM{0xE9}, WPARAM{0x1B}, WPARAM{0x20AC},
                            WPARAM{0xD83D}, WPARAM{0xDE00}, WPARAM{0x08}, WPARAM{0xDE00}}) {
    headless_post(WM_CHAR, unit, 1);
  }
  flip();
  // h, é, €, U+1F600; the lone second half of a pair is dropped.
  EXPECT_STREQ(screen_text(), "h\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
  flip();
  EXPECT_STREQ(screen_text(), "");

  // A flip holds 255 bytes: what comes beyond goes, whole characters at a time.
  for (int i = 0; i < 127; ++i)
    headless_post(WM_CHAR, 0xE9, 1);  // 254 bytes
  headless_post(WM_CHAR, 0x20AC, 1);  // 3 more do not fit
  headless_post(WM_CHAR, 'z', 1);     // 1 more does
  headless_post(WM_CHAR, 'y', 1);
  flip();
  const std::string text = screen_text();
  EXPECT_EQ(text.size(), 255u);
  EXPECT_EQ(text.back(), 'z');
}

struct Mapping {
  const char *name;
  int32_t zoom;  // 0: stretched to the client size below
  int32_t scale;
  int32_t client_width, client_height;
  int client_x, client_y;
  int32_t frame_x, frame_y;
};

// The frame pixel shown under the pointer: the client pixel's centre decides which frame pixel's
// stretched span it is in. A zoom's client area is exactly the factor times the frame. Keeping
// the aspect, 1000 x 300 shows the picture 400 x 300 from x = 300; wholly, 1500 x 1000 shows it
// twice its size, 1280 x 960 at (110, 20), and 1000 x 300, smaller than the frame, as the aspect.
constexpr int32_t kStretch = SCREEN_SCALE_STRETCH, kAspect = SCREEN_SCALE_ASPECT;
constexpr int32_t kWhole = SCREEN_SCALE_WHOLE;
const Mapping kMappings[] = {
    {"zoom 1 origin", 1, kStretch, 640, 480, 0, 0, 0, 0},
    {"zoom 1 corner", 1, kStretch, 640, 480, 639, 479, 639, 479},
    {"zoom 2", 2, kStretch, 1280, 960, 101, 3, 50, 1},
    {"zoom 2 corner", 2, kStretch, 1280, 960, 1279, 959, 639, 479},
    {"zoom 4", 4, kStretch, 2560, 1920, 2559, 5, 639, 1},
    {"zoom 3, aspect and whole alike", 3, kWhole, 1920, 1440, 1919, 2, 639, 0},
    {"stretched centre rounding", 0, kStretch, 1000, 300, 1, 1, 0, 2},
    {"stretched corner", 0, kStretch, 1000, 300, 999, 299, 639, 479},
    {"stretched middle", 0, kStretch, 1000, 300, 500, 150, 320, 240},
    {"exactly twice", 0, kStretch, 1280, 960, 101, 959, 50, 479},
    {"left of and above the window", 1, kStretch, 640, 480, -1, -3, -1, -3},
    {"beyond the window", 2, kStretch, 1280, 960, 1280, 960, 640, 480},
    {"aspect: the picture's first column", 0, kAspect, 1000, 300, 300, 0, 0, 0},
    {"aspect: the bar left of it", 0, kAspect, 1000, 300, 299, 10, -1, 16},
    {"aspect: the last pixel", 0, kAspect, 1000, 300, 699, 299, 639, 479},
    {"aspect: the bar right of it", 0, kAspect, 1000, 300, 700, 150, 640, 240},
    {"whole: twice, centred", 0, kWhole, 1500, 1000, 110, 20, 0, 0},
    {"whole: the last pixel", 0, kWhole, 1500, 1000, 1389, 979, 639, 479},
    {"whole: above the picture", 0, kWhole, 1500, 1000, 750, 19, 320, -1},
    {"whole: too small for one, as the aspect", 0, kWhole, 1000, 300, 699, 299, 639, 479},
};

TEST_F(Input, ThePointerIsInFramePixelsThroughTheZoomAndTheStretch) {
  for (const Mapping &m : kMappings) {
    SCOPED_TRACE(m.name);
    SetUp();
    ASSERT_EQ(screen_set_scale(m.scale), 1);
    open();
    if (m.zoom > 1) screen_zoom(m.zoom);
    if (m.zoom == 0) stretch(m.client_width, m.client_height);
    headless_post(WM_MOUSEMOVE, 0, at(m.client_x, m.client_y));
    // The next flip says the same: the size it shows the frame at is the client area's too.
    for (int i = 0; i < 2; ++i) {
      flip();
      EXPECT_EQ(mouse(), (std::vector<int32_t>{m.frame_x, m.frame_y}));
      int32_t width = 0, height = 0;
      screen_client_size(&width, &height);
      EXPECT_EQ(width, m.client_width);
      EXPECT_EQ(height, m.client_height);
    }
    screen_close();
  }
}

// A resize or a zoom between flips, with the pointer still: the next flip reports the new client
// size and maps the pointer through it, as the frame is shown.
TEST_F(Input, TheClientSizeAndThePointersMappingAreCurrentAtEveryFlip) {
  open();
  headless_post(WM_MOUSEMOVE, 0, at(500, 150));
  flip();
  EXPECT_EQ(mouse(), (std::vector<int32_t>{500, 150}));
  stretch(1000, 300);
  flip();
  EXPECT_EQ(mouse(), (std::vector<int32_t>{320, 240}));
  int32_t width = 0, height = 0;
  screen_client_size(&width, &height);
  EXPECT_EQ(width, 1000);
  EXPECT_EQ(height, 300);
  screen_zoom(2);
  EXPECT_EQ(screen_flip(nullptr), 0);  // no frame shown: the same all the same
  EXPECT_EQ(mouse(), (std::vector<int32_t>{250, 75}));
  screen_client_size(&width, &height);
  EXPECT_EQ(width, 1280);
  EXPECT_EQ(height, 960);
}

TEST_F(Input, ButtonsAndTheWheel) {
  open();
  headless_post(WM_LBUTTONDOWN, MK_LBUTTON, at(10, 20));
  headless_post(WM_MBUTTONDOWN, MK_LBUTTON | MK_MBUTTON, at(11, 21));
  headless_post(WM_MBUTTONUP, MK_LBUTTON, at(12, 22));
  headless_post(WM_MOUSEWHEEL, static_cast<WPARAM>(WHEEL_DELTA) << 16, at(500, 500));
  headless_post(WM_MOUSEWHEEL, static_cast<WPARAM>(60) << 16, at(500, 500));
  flip();
  EXPECT_EQ(mouse(), (std::vector<int32_t>{12, 22}));  // buttons carry the position too
  EXPECT_EQ(screen_button_held(SCREEN_BUTTON_LEFT), 1);
  EXPECT_EQ(screen_button_pressed(SCREEN_BUTTON_LEFT), 1);
  EXPECT_EQ(screen_button_held(SCREEN_BUTTON_MIDDLE), 0);
  EXPECT_EQ(screen_button_pressed(SCREEN_BUTTON_MIDDLE), 1);
  EXPECT_EQ(screen_button_released(SCREEN_BUTTON_MIDDLE), 1);
  EXPECT_EQ(screen_wheel(), 1);  // half a notch waits

  // Another half notch makes a whole one; a turn towards the user is negative.
  headless_post(WM_MOUSEWHEEL, static_cast<WPARAM>(60) << 16, 0);
  flip();
  EXPECT_EQ(screen_wheel(), 1);
  headless_post(WM_MOUSEWHEEL, static_cast<WPARAM>(static_cast<uint16_t>(-240)) << 16, 0);
  flip();
  EXPECT_EQ(screen_wheel(), -2);
  EXPECT_EQ(screen_button_pressed(SCREEN_BUTTON_LEFT), 0);

  // Turns beyond int32 in one flip, as a pump that takes more than the queue holds can gather:
  // they saturate, and never come out turned the other way.
  for (int i = 0; i < 3; ++i)
    input_wheel(INT32_MAX);
  flip();
  EXPECT_EQ(screen_wheel(), INT32_MAX / WHEEL_DELTA);
  for (int i = 0; i < 3; ++i)
    input_wheel(INT32_MIN);
  flip();
  EXPECT_EQ(screen_wheel(), INT32_MIN / WHEEL_DELTA);

  // The left button let go outside the window: the next move comes without it.
  headless_post(WM_MOUSEMOVE, 0, at(3, 4));
  flip();
  EXPECT_EQ(screen_button_held(SCREEN_BUTTON_LEFT), 0);
  EXPECT_EQ(screen_button_released(SCREEN_BUTTON_LEFT), 1);
  for (const int32_t button : {-1, 3, INT32_MAX}) {
    EXPECT_EQ(
        screen_button_held(button) | screen_button_pressed(button) | screen_button_released(button),
        0);
  }
}

// Far more moves than the queue holds (256) come in one flip: those in a row with the same buttons
// held become one, so the keys and buttons around them all arrive.
TEST_F(Input, AStormOfMovesLeavesRoomForTheKeysAndButtons) {
  open();
  headless_post(WM_KEYDOWN, 'K', 1);
  headless_post(WM_LBUTTONDOWN, MK_LBUTTON, at(1, 1));
  for (int i = 0; i < 300; ++i)
    headless_post(WM_MOUSEMOVE, MK_LBUTTON, at(i, 2));
  // Let go outside the window: the moves without the button are kept apart from those with it.
  for (int i = 0; i < 300; ++i)
    headless_post(WM_MOUSEMOVE, 0, at(i, 3));
  headless_post(WM_KEYUP, 'K', 1);
  EXPECT_EQ(headless_queued(), 5);
  flip();
  expect_keys({{'K', 0, 1, 1}});
  EXPECT_EQ(screen_button_pressed(SCREEN_BUTTON_LEFT), 1);
  EXPECT_EQ(screen_button_released(SCREEN_BUTTON_LEFT), 1);
  EXPECT_EQ(mouse(), (std::vector<int32_t>{299, 3}));
}

TEST_F(Input, TheRightButtonOpensTheWindowMenuUnlessTheProgramTakesIt) {
  for (const int32_t menu : {1, 0}) {
    SCOPED_TRACE(menu);
    SetUp();
    screen_set_menu_button(menu);
    open();
    headless_clear_log();
    headless_post(WM_RBUTTONDOWN, MK_RBUTTON, at(7, 8));
    headless_post(WM_RBUTTONUP, 0, at(7, 8));
    flip();
    EXPECT_EQ(screen_button_pressed(SCREEN_BUTTON_RIGHT), 1);
    EXPECT_EQ(screen_button_released(SCREEN_BUTTON_RIGHT), 1);
    // Windows' way: the release left to DefWindowProcA asks for the context menu.
    EXPECT_EQ(count_logged("DefWindowProcA(0x205"), menu);
    EXPECT_EQ(count_logged("DefWindowProcA(0x7b"), menu);
    // Alt or F10 alone: the menu mode only where the program leaves those keys; Alt+Space
    // always opens the window menu.
    headless_clear_log();
    headless_post(WM_SYSCOMMAND, SC_KEYMENU, 0);
    headless_post(WM_SYSCOMMAND, SC_KEYMENU, ' ');
    flip();
    EXPECT_EQ(count_logged("DefWindowProcA(0x112, 61696)"), 1 + menu);
    screen_close();
  }
}

struct Close {
  const char *name;
  UINT message;
  WPARAM wparam;
};

const Close kCloses[] = {
    {"WM_CLOSE", WM_CLOSE, 0},
    {"the close button", WM_SYSCOMMAND, SC_CLOSE},
};

TEST_F(Input, WithTheCloseReportedEscapeIsAKeyAndACloseIsAskedFor) {
  for (const Close &close : kCloses) {
    SCOPED_TRACE(close.name);
    SetUp();
    screen_set_close_reported(1);
    open();
    screen_set_close_reported(0);  // after the open: no effect
    headless_post(WM_KEYDOWN, VK_ESCAPE, 1);
    flip();
    EXPECT_EQ(screen_key_pressed(SCREEN_KEY_ESCAPE), 1);
    EXPECT_EQ(screen_close_requested(), 0);
    headless_post(close.message, close.wparam, 0);
    flip();
    EXPECT_EQ(screen_close_requested(), 1);
    flip();  // it stays asked for, and frames are still shown
    EXPECT_EQ(screen_close_requested(), 1);
    EXPECT_EQ(count_logged("ExitProcess"), 0);
    EXPECT_EQ(count_logged("DestroyWindow"), 0);
    screen_close();
    EXPECT_EQ(headless_live_objects(), 0);
  }
}

TEST_F(Input, AltF4IsTheCloseToo) {
  screen_set_close_reported(1);
  open();
  headless_post(WM_SYSKEYDOWN, VK_F4, 1 | (LPARAM{1} << 29));
  flip();
  EXPECT_EQ(screen_close_requested(), 1);
  EXPECT_EQ(screen_key_pressed(VK_F4), 1);
}

TEST_F(Input, BadArgumentsAreRefusedOrIgnored) {
  // No title, a title longer than 255 bytes: refused before anything is made.
  EXPECT_EQ(screen_open(nullptr, 640, 480), 0);
  EXPECT_EQ(screen_open(std::string(256, 't').c_str(), 640, 480), 0);
  EXPECT_STREQ(headless_log(), "");
  // A flip before any open shows nothing.
  EXPECT_EQ(screen_flip(frame), 0);
  EXPECT_STREQ(headless_log(), "");
  int32_t width = -1, height = -1;
  screen_client_size(&width, &height);
  EXPECT_EQ(width, 0);
  EXPECT_EQ(height, 0);

  // Sizes no presenter shows: refused before anything is made. The largest it shows opens, and
  // its window is its size and frame.
  for (const FrameSize &size : kRefusedFrameSizes) {
    SCOPED_TRACE(size.name);
    EXPECT_EQ(screen_open(kTitle, size.width, size.height), 0);
    EXPECT_STREQ(headless_log(), "");
  }
  for (const FrameSize &size :
       {FrameSize{"smallest", 1, 1}, FrameSize{"widest", SCREEN_MAX_FRAME_SIDE, 1},
        FrameSize{"tallest", 1, SCREEN_MAX_FRAME_SIDE}}) {
    SCOPED_TRACE(size.name);
    ASSERT_EQ(screen_open(kTitle, size.width, size.height), 1);
    const RECT client = headless_client_rect();
    EXPECT_EQ(client.right - client.left, size.width);
    EXPECT_EQ(client.bottom - client.top, size.height);
    screen_close();
    headless_reset();
  }

  // The longest title opens, as class name and caption.
  const std::string longest(255, 'L');
  ASSERT_EQ(screen_open(longest.c_str(), 640, 480), 1);
  EXPECT_EQ(count_logged("RegisterClassA(" + longest + ", "), 1);
  EXPECT_EQ(count_logged("CreateWindowExA(0x0, " + longest + ", " + longest + ", "), 1);

  // No frame: the messages are still handled, nothing is drawn.
  headless_clear_log();
  headless_post(WM_KEYDOWN, 'Q', 1);
  EXPECT_EQ(screen_flip(nullptr), 0);
  EXPECT_EQ(screen_key_pressed('Q'), 1);
  EXPECT_EQ(count_logged("Lock"), 0);
  // Null pointers for what is not wanted.
  screen_mouse(nullptr, nullptr);
  screen_client_size(nullptr, &height);
  EXPECT_EQ(height, 480);
}

}  // namespace
