// The SDL driver's pump against floods of input, over SDL's dummy video: the test starts the
// video itself, so the driver finds it up and makes its windows there (it would refuse a dummy
// display it started on its own). Events are pushed into SDL's queue as a display would put them
// there, and read back as the stand-in's messages.

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>
#include <vector>

#include "platform/core/core.h"
#include "tests/sdl/dummy_video.h"

namespace {

struct Seen {
  UINT message;
  WPARAM wparam;
  bool operator==(const Seen &other) const = default;
};

class Pump : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { start_dummy_video("pump"); }
  void SetUp() override {
    window_ = CreateWindowExA(0, "pump", "pump", WS_OVERLAPPEDWINDOW, 0, 0, 320, 240, nullptr,
                              nullptr, nullptr, nullptr);
    ASSERT_NE(window_, nullptr);
    id_ = SDL_GetWindowID(static_cast<SDL_Window *>(stand_in::window_of(window_)->native));
    drain();  // whatever the window's making brought
  }
  void TearDown() override { DestroyWindow(window_); }

  void push_key(SDL_Keycode key, bool down) const {
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.windowID = id_;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = key;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
  }
  void push_move(int x, int y) const {
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.windowID = id_;
    event.motion.x = x;
    event.motion.y = y;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
  }
  // Every message the window's pump hands out until there is none, input only.
  std::vector<Seen> drain() const {
    std::vector<Seen> seen;
    MSG message;
    while (PeekMessageA(&message, window_, 0, 0, PM_REMOVE)) {
      if (message.message == WM_PAINT) DefWindowProcA(window_, WM_PAINT, 0, 0);
      if (message.message == WM_KEYDOWN || message.message == WM_KEYUP ||
          message.message == WM_MOUSEMOVE || message.message == WM_MOUSEWHEEL ||
          message.message == WM_CHAR) {
        seen.push_back({message.message, message.wParam});
      }
    }
    return seen;
  }

  HWND window_ = nullptr;
  Uint32 id_ = 0;
};

// Far more keys than the stand-in's queue holds (256): every one arrives, in order.
TEST_F(Pump, EveryKeyOfAFloodArrivesInOrder) {
  std::vector<Seen> expected;
  for (int i = 0; i < 300; ++i) {
    const SDL_Keycode key = SDLK_a + i % 26;
    push_key(key, true);
    push_key(key, false);
    expected.push_back({WM_KEYDOWN, static_cast<WPARAM>('A' + i % 26)});
    expected.push_back({WM_KEYUP, static_cast<WPARAM>('A' + i % 26)});
  }
  push_key(SDLK_ESCAPE, true);
  expected.push_back({WM_KEYDOWN, VK_ESCAPE});
  EXPECT_EQ(drain(), expected);
}

// A key held across a storm of pointer moves is let go: the moves in between become one.
TEST_F(Pump, MovesBetweenAPressAndItsReleaseDoNotCrowdOutTheRelease) {
  push_key(SDLK_SPACE, true);
  for (int i = 0; i < 420; ++i)
    push_move(i % 300, i % 200);
  push_key(SDLK_SPACE, false);
  push_key(SDLK_ESCAPE, true);
  const std::vector<Seen> expected = {
      {WM_KEYDOWN, VK_SPACE}, {WM_MOUSEMOVE, 0}, {WM_KEYUP, VK_SPACE}, {WM_KEYDOWN, VK_ESCAPE}};
  EXPECT_EQ(drain(), expected);
}

TEST_F(Pump, AWheelEventOfManyNotchesStaysWhole) {
  SDL_Event event{};
  event.type = SDL_MOUSEWHEEL;
  event.wheel.windowID = id_;
  event.wheel.y = 300;
  ASSERT_EQ(SDL_PushEvent(&event), 1);
  event.wheel.y = INT32_MIN;
  event.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;  // turned the other way: INT32_MAX and more
  ASSERT_EQ(SDL_PushEvent(&event), 1);
  int64_t first = 0, second = 0;
  int32_t messages = 0;
  for (const Seen &seen : drain()) {
    ASSERT_EQ(seen.message, static_cast<UINT>(WM_MOUSEWHEEL));
    const int32_t turn = static_cast<int16_t>((seen.wparam >> 16) & 0xFFFF);
    (++messages <= 2 ? first : second) += turn;
  }
  EXPECT_EQ(first, 300 * WHEEL_DELTA);
  EXPECT_GT(second, 1000 * WHEEL_DELTA);  // saturated, the right way round
}

TEST_F(Pump, TextKeepsWhatFollowsABadSequence) {
  SDL_Event event{};
  event.type = SDL_TEXTINPUT;
  event.text.windowID = id_;
  std::strcpy(event.text.text, "a\xC0\xAF\xC3\xA9\xF0\x9F\x98\x80");
  ASSERT_EQ(SDL_PushEvent(&event), 1);
  const std::vector<Seen> expected = {{WM_CHAR, 'a'},  {WM_CHAR, 0xFFFD}, {WM_CHAR, 0xFFFD},
                                      {WM_CHAR, 0xE9}, {WM_CHAR, 0xD83D}, {WM_CHAR, 0xDE00}};
  EXPECT_EQ(drain(), expected);
}

}  // namespace
