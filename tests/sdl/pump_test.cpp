// The SDL driver's pump against floods of input, over SDL's dummy video: the test starts the
// video itself, so the driver finds it up and makes its windows there (it would refuse a dummy
// display it started on its own). Events are pushed into SDL's queue as a display would put them
// there, and read back as the stand-in's messages.

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>
#include <iterator>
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

  // A key at this place; what it means is the US layout's unless said.
  void push_key(SDL_Scancode place, bool down, SDL_Keycode key = SDLK_UNKNOWN,
                bool repeat = false) const {
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.windowID = id_;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.repeat = repeat ? 1 : 0;
    event.key.keysym.scancode = place;
    event.key.keysym.sym = key != SDLK_UNKNOWN ? key : SDL_GetKeyFromScancode(place);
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

  // The key messages only, system keys as keys.
  std::vector<Seen> drain_keys() const {
    std::vector<Seen> keys;
    MSG message;
    while (PeekMessageA(&message, window_, 0, 0, PM_REMOVE)) {
      if (message.message == WM_PAINT) DefWindowProcA(window_, WM_PAINT, 0, 0);
      UINT kind = message.message;
      if (kind == WM_SYSKEYDOWN) kind = WM_KEYDOWN;
      if (kind == WM_SYSKEYUP) kind = WM_KEYUP;
      if (kind == WM_KEYDOWN || kind == WM_KEYUP) keys.push_back({kind, message.wParam});
    }
    return keys;
  }

  HWND window_ = nullptr;
  Uint32 id_ = 0;
};

// Far more keys than the stand-in's queue holds (256): every one arrives, in order.
TEST_F(Pump, EveryKeyOfAFloodArrivesInOrder) {
  std::vector<Seen> expected;
  for (int i = 0; i < 300; ++i) {
    const auto key = static_cast<SDL_Scancode>(SDL_SCANCODE_A + i % 26);
    push_key(key, true);
    push_key(key, false);
    expected.push_back({WM_KEYDOWN, static_cast<WPARAM>('A' + i % 26)});
    expected.push_back({WM_KEYUP, static_cast<WPARAM>('A' + i % 26)});
  }
  push_key(SDL_SCANCODE_ESCAPE, true);
  expected.push_back({WM_KEYDOWN, VK_ESCAPE});
  EXPECT_EQ(drain(), expected);
}

// Every key of a 105-key keyboard, row by row, and the virtual key Windows gives it on the US
// layout.
struct KeyCase {
  SDL_Scancode place;
  WPARAM virtual_key;
};

constexpr KeyCase kKeyboard[] = {
    {SDL_SCANCODE_ESCAPE, 0x1B},
    {SDL_SCANCODE_F1, 0x70},
    {SDL_SCANCODE_F2, 0x71},
    {SDL_SCANCODE_F3, 0x72},
    {SDL_SCANCODE_F4, 0x73},
    {SDL_SCANCODE_F5, 0x74},
    {SDL_SCANCODE_F6, 0x75},
    {SDL_SCANCODE_F7, 0x76},
    {SDL_SCANCODE_F8, 0x77},
    {SDL_SCANCODE_F9, 0x78},
    {SDL_SCANCODE_F10, 0x79},
    {SDL_SCANCODE_F11, 0x7A},
    {SDL_SCANCODE_F12, 0x7B},
    {SDL_SCANCODE_PRINTSCREEN, 0x2C},
    {SDL_SCANCODE_SCROLLLOCK, 0x91},
    {SDL_SCANCODE_PAUSE, 0x13},
    // ` 1 2 3 4 5 6 7 8 9 0 - = Backspace
    {SDL_SCANCODE_GRAVE, 0xC0},
    {SDL_SCANCODE_1, '1'},
    {SDL_SCANCODE_2, '2'},
    {SDL_SCANCODE_3, '3'},
    {SDL_SCANCODE_4, '4'},
    {SDL_SCANCODE_5, '5'},
    {SDL_SCANCODE_6, '6'},
    {SDL_SCANCODE_7, '7'},
    {SDL_SCANCODE_8, '8'},
    {SDL_SCANCODE_9, '9'},
    {SDL_SCANCODE_0, '0'},
    {SDL_SCANCODE_MINUS, 0xBD},
    {SDL_SCANCODE_EQUALS, 0xBB},
    {SDL_SCANCODE_BACKSPACE, 0x08},
    // Tab Q to P [ ]
    {SDL_SCANCODE_TAB, 0x09},
    {SDL_SCANCODE_Q, 'Q'},
    {SDL_SCANCODE_W, 'W'},
    {SDL_SCANCODE_E, 'E'},
    {SDL_SCANCODE_R, 'R'},
    {SDL_SCANCODE_T, 'T'},
    {SDL_SCANCODE_Y, 'Y'},
    {SDL_SCANCODE_U, 'U'},
    {SDL_SCANCODE_I, 'I'},
    {SDL_SCANCODE_O, 'O'},
    {SDL_SCANCODE_P, 'P'},
    {SDL_SCANCODE_LEFTBRACKET, 0xDB},
    {SDL_SCANCODE_RIGHTBRACKET, 0xDD},
    // Caps Lock A to L ; ' and the key beside Return (the US layout's backslash), Return
    {SDL_SCANCODE_CAPSLOCK, 0x14},
    {SDL_SCANCODE_A, 'A'},
    {SDL_SCANCODE_S, 'S'},
    {SDL_SCANCODE_D, 'D'},
    {SDL_SCANCODE_F, 'F'},
    {SDL_SCANCODE_G, 'G'},
    {SDL_SCANCODE_H, 'H'},
    {SDL_SCANCODE_J, 'J'},
    {SDL_SCANCODE_K, 'K'},
    {SDL_SCANCODE_L, 'L'},
    {SDL_SCANCODE_SEMICOLON, 0xBA},
    {SDL_SCANCODE_APOSTROPHE, 0xDE},
    {SDL_SCANCODE_BACKSLASH, 0xDC},
    {SDL_SCANCODE_RETURN, 0x0D},
    // Shift, the ISO key beside it, Z to M , . / Shift
    {SDL_SCANCODE_LSHIFT, 0x10},
    {SDL_SCANCODE_NONUSBACKSLASH, 0xE2},
    {SDL_SCANCODE_Z, 'Z'},
    {SDL_SCANCODE_X, 'X'},
    {SDL_SCANCODE_C, 'C'},
    {SDL_SCANCODE_V, 'V'},
    {SDL_SCANCODE_B, 'B'},
    {SDL_SCANCODE_N, 'N'},
    {SDL_SCANCODE_M, 'M'},
    {SDL_SCANCODE_COMMA, 0xBC},
    {SDL_SCANCODE_PERIOD, 0xBE},
    {SDL_SCANCODE_SLASH, 0xBF},
    {SDL_SCANCODE_RSHIFT, 0x10},
    // Ctrl Windows Alt Space AltGr Windows Menu Ctrl
    {SDL_SCANCODE_LCTRL, 0x11},
    {SDL_SCANCODE_LGUI, 0x5B},
    {SDL_SCANCODE_LALT, 0x12},
    {SDL_SCANCODE_SPACE, 0x20},
    {SDL_SCANCODE_RALT, 0x12},
    {SDL_SCANCODE_RGUI, 0x5C},
    {SDL_SCANCODE_APPLICATION, 0x5D},
    {SDL_SCANCODE_RCTRL, 0x11},
    // The six above the arrows, and the arrows
    {SDL_SCANCODE_INSERT, 0x2D},
    {SDL_SCANCODE_HOME, 0x24},
    {SDL_SCANCODE_PAGEUP, 0x21},
    {SDL_SCANCODE_DELETE, 0x2E},
    {SDL_SCANCODE_END, 0x23},
    {SDL_SCANCODE_PAGEDOWN, 0x22},
    {SDL_SCANCODE_LEFT, 0x25},
    {SDL_SCANCODE_UP, 0x26},
    {SDL_SCANCODE_RIGHT, 0x27},
    {SDL_SCANCODE_DOWN, 0x28},
    // The keypad
    {SDL_SCANCODE_NUMLOCKCLEAR, 0x90},
    {SDL_SCANCODE_KP_DIVIDE, 0x6F},
    {SDL_SCANCODE_KP_MULTIPLY, 0x6A},
    {SDL_SCANCODE_KP_MINUS, 0x6D},
    {SDL_SCANCODE_KP_7, 0x67},
    {SDL_SCANCODE_KP_8, 0x68},
    {SDL_SCANCODE_KP_9, 0x69},
    {SDL_SCANCODE_KP_PLUS, 0x6B},
    {SDL_SCANCODE_KP_4, 0x64},
    {SDL_SCANCODE_KP_5, 0x65},
    {SDL_SCANCODE_KP_6, 0x66},
    {SDL_SCANCODE_KP_1, 0x61},
    {SDL_SCANCODE_KP_2, 0x62},
    {SDL_SCANCODE_KP_3, 0x63},
    {SDL_SCANCODE_KP_ENTER, 0x0D},
    {SDL_SCANCODE_KP_0, 0x60},
    {SDL_SCANCODE_KP_PERIOD, 0x6E},
};
static_assert(std::size(kKeyboard) == 105);

TEST_F(Pump, EveryKeyOfTheKeyboardIsItsVirtualKey) {
  std::vector<Seen> expected;
  for (const KeyCase &k : kKeyboard) {
    push_key(k.place, true);
    push_key(k.place, false);
    expected.push_back({WM_KEYDOWN, k.virtual_key});
    expected.push_back({WM_KEYUP, k.virtual_key});
  }
  EXPECT_EQ(drain_keys(), expected);  // Alt and F10 as system keys
}

// Letters are the layout's: French AZERTY has M where the US layout has ';', and ',' where it
// has M; a Cyrillic layout's letters are their places' Latin ones. The other keys stay where they
// are, named by their place.
TEST_F(Pump, LettersFollowTheLayoutAndTheOtherKeysTheirPlace) {
  push_key(SDL_SCANCODE_SEMICOLON, true, SDLK_m);
  push_key(SDL_SCANCODE_Q, true, SDLK_a);
  push_key(SDL_SCANCODE_M, true, SDLK_COMMA);
  push_key(SDL_SCANCODE_F, true, 0x0430);
  push_key(SDL_SCANCODE_1, true, SDLK_AMPERSAND);
  push_key(SDL_SCANCODE_KP_7, true, SDLK_HOME);
  push_key(SDL_SCANCODE_NONUSHASH, true, SDLK_HASH);  // where SDL tells it from backslash
  push_key(SDL_SCANCODE_F13, true, SDLK_F13);         // no key of a PC keyboard: nothing
  const std::vector<Seen> expected = {{WM_KEYDOWN, 'M'}, {WM_KEYDOWN, 'A'}, {WM_KEYDOWN, 0xBC},
                                      {WM_KEYDOWN, 'F'}, {WM_KEYDOWN, '1'}, {WM_KEYDOWN, 0x67},
                                      {WM_KEYDOWN, 0xDC}};
  EXPECT_EQ(drain_keys(), expected);
}

// A key the desktop repeats says so in bit 30, as Windows's WM_KEYDOWN does; its first press
// does not.
TEST_F(Pump, ARepeatedKeyIsMarkedAsAlreadyDown) {
  push_key(SDL_SCANCODE_BACKSPACE, true);
  push_key(SDL_SCANCODE_BACKSPACE, true, SDLK_UNKNOWN, true);
  push_key(SDL_SCANCODE_BACKSPACE, false);
  std::vector<LPARAM> was_down;
  MSG message;
  while (PeekMessageA(&message, window_, 0, 0, PM_REMOVE)) {
    if (message.message == WM_KEYDOWN || message.message == WM_KEYUP) {
      was_down.push_back(message.lParam >> 30 & 1);
    }
  }
  EXPECT_EQ(was_down, (std::vector<LPARAM>{0, 1, 1}));
}

// A key held across a storm of pointer moves is let go: the moves in between become one.
TEST_F(Pump, MovesBetweenAPressAndItsReleaseDoNotCrowdOutTheRelease) {
  push_key(SDL_SCANCODE_SPACE, true);
  for (int i = 0; i < 420; ++i)
    push_move(i % 300, i % 200);
  push_key(SDL_SCANCODE_SPACE, false);
  push_key(SDL_SCANCODE_ESCAPE, true);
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
