// The window menu's chooser as the core runs it, on the in-memory desktop under the windowed
// presenter: its keys and the pointer, what a pick or an abandoned choice does to the window, and
// the box it draws, against a picture of it.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/chooser.h"
#include "platform/headless/headless.h"
#include "present/presenter.h"

namespace {

using Event = stand_in::ChooserEvent;

constexpr int32_t kWidth = 640, kHeight = 480;
uint32_t frame[kWidth * kHeight];

// The three zoom entries' box: their longest label, "Zoom 1 x 1", and three entries.
constexpr int32_t kBoxWidth = 152, kBoxHeight = 92;

Event key(WPARAM vk) {
  return {Event::kKey, vk, 0, 0};
}
Event pointer(Event::Kind kind, int32_t x, int32_t y) {
  return {kind, 0, x, y};
}
// The middle of entry i's row.
int32_t row(int32_t i) {
  return stand_in::kChooserBorder + i * stand_in::kChooserEntryHeight +
         stand_in::kChooserEntryHeight / 2;
}

// How the chooser is asked for: Alt+Space, or the right button's release left to the system.
enum class Trigger { kAltSpace, kRightButton };

class Chooser : public ::testing::Test {
 protected:
  void SetUp() override {
    screen_close();
    headless_reset();
    headless_set_screen_size(4096, 4096);
    ASSERT_EQ(screen_open("chooser", kWidth, kHeight), 1);
    // Three times the frame, which no entry gives: an abandoned choice keeps it.
    ASSERT_EQ(screen_zoom(3), 1);
  }
  void TearDown() override { screen_close(); }

  // Runs the chooser over the script; the client area's width afterwards.
  static LONG choose(const std::vector<Event> &script, Trigger trigger = Trigger::kAltSpace) {
    headless_script_chooser(script.data(), static_cast<int32_t>(script.size()));
    if (trigger == Trigger::kAltSpace) {
      headless_post(WM_SYSCOMMAND, SC_KEYMENU, ' ');
    } else {
      headless_post(WM_RBUTTONUP, 0, 0);
    }
    screen_flip(frame);
    screen_flip(frame);
    const RECT client = headless_client_rect();
    return client.right - client.left;
  }
};

struct Choice {
  const char *name;
  std::vector<Event> script;
  LONG client_width;
};

constexpr LONG kZoom1 = kWidth, kZoom2 = 2 * kWidth, kZoom4 = 4 * kWidth, kKept = 3 * kWidth;

const Choice kChoices[] = {
    {"Enter picks the first", {key(VK_RETURN)}, kZoom1},
    {"Down, Enter", {key(VK_DOWN), key(VK_RETURN)}, kZoom2},
    {"Right, Space", {key(VK_RIGHT), key(VK_SPACE)}, kZoom2},
    {"Up wraps to the last", {key(VK_UP), key(VK_RETURN)}, kZoom4},
    {"Tab past the last wraps to the first",
     {key(VK_TAB), key(VK_TAB), key(VK_TAB), key(VK_RETURN)},
     kZoom1},
    {"End, Left", {key(VK_END), key(VK_LEFT), key(VK_RETURN)}, kZoom2},
    {"End, Home", {key(VK_END), key(VK_HOME), key(VK_RETURN)}, kZoom1},
    {"other keys do nothing", {key('A'), key(VK_F1), key(0), key(VK_RETURN)}, kZoom1},
    {"Escape abandons", {key(VK_DOWN), key(VK_ESCAPE), key(VK_RETURN)}, kKept},
    {"the end abandons", {key(VK_DOWN), {Event::kEnd, 0, 0, 0}, key(VK_RETURN)}, kKept},
    {"a script that runs out abandons", {}, kKept},
    {"nothing yet waits", {{Event::kNothing, 0, 0, 0}, key(VK_DOWN), key(VK_RETURN)}, kZoom2},
    {"a release over an entry picks it", {pointer(Event::kRelease, 50, row(2))}, kZoom4},
    {"the pointer over an entry highlights it",
     {pointer(Event::kMove, 0, row(1)), key(VK_RETURN)},
     kZoom2},
    {"the pointer below the entries changes nothing",
     {pointer(Event::kMove, 50, kBoxHeight - 1), key(VK_RETURN)},
     kZoom1},
    {"a press on the box keeps it open",
     {pointer(Event::kPress, 50, row(1)), pointer(Event::kPress, 0, 0), key(VK_RETURN)},
     kZoom1},
    {"a press beside it abandons it", {pointer(Event::kPress, -1, row(1)), key(VK_RETURN)}, kKept},
    {"a press past its right edge abandons it",
     {pointer(Event::kPress, kBoxWidth, row(1)), key(VK_RETURN)},
     kKept},
    {"a release beside the entries picks nothing",
     {pointer(Event::kRelease, kBoxWidth, row(1)), pointer(Event::kRelease, 50, 0), key(VK_RETURN)},
     kZoom1},
};

TEST_F(Chooser, KeysAndThePointerPickOrAbandonAndThePickReachesThePresenter) {
  for (const Choice &choice : kChoices) {
    SCOPED_TRACE(choice.name);
    SetUp();
    EXPECT_EQ(choose(choice.script), choice.client_width);
    const HeadlessChooser seen = headless_chooser();
    EXPECT_GE(seen.shows, 1);
    EXPECT_FALSE(seen.shown);
    EXPECT_EQ(seen.box.width, kBoxWidth);
    EXPECT_EQ(seen.box.height, kBoxHeight);
  }
}

TEST_F(Chooser, TheRightButtonOpensItToo) {
  EXPECT_EQ(choose({key(VK_DOWN), key(VK_RETURN)}, Trigger::kRightButton), kZoom2);
  // Opened again, it starts from the first entry.
  EXPECT_EQ(choose({key(VK_RETURN)}, Trigger::kRightButton), kZoom1);
}

TEST_F(Chooser, TheBoxIsShownAgainOnlyWhenItChanges) {
  choose({key(VK_DOWN), key('A'), pointer(Event::kMove, 50, row(1)), key(VK_ESCAPE)});
  EXPECT_EQ(headless_chooser().shows, 2);
}

// A window with no entries of its own has nothing to choose from: no box is shown.
TEST_F(Chooser, AWindowWithoutEntriesShowsNone) {
  WNDCLASSA window_class{};
  window_class.lpfnWndProc = DefWindowProcA;
  window_class.lpszClassName = "plain";
  RegisterClassA(&window_class);
  const HWND plain = CreateWindowExA(0, "plain", "plain", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100,
                                     nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(plain, nullptr);
  const Event script[] = {key(VK_RETURN)};
  headless_script_chooser(script, 1);
  EXPECT_EQ(DefWindowProcA(plain, WM_SYSCOMMAND, SC_KEYMENU, ' '), 0);
  EXPECT_EQ(headless_chooser().shows, 0);
  DestroyWindow(plain);
}

// The box, a character a pixel: the frame '#', the background '.', the text 'X', and the entry
// about to be picked '=' with its text 'o'.
std::string picture(const PixelView &box) {
  std::string text;
  for (int32_t y = 0; y < box.height; ++y) {
    for (int32_t x = 0; x < box.width; ++x) {
      switch (box.pixels[y * box.pitch + x]) {
        case 0x404040:
          text += '#';
          break;
        case 0xF0F0F0:
          text += '.';
          break;
        case 0x000000:
          text += 'X';
          break;
        case 0x204080:
          text += '=';
          break;
        case 0xFFFFFF:
          text += 'o';
          break;
        default:
          text += '?';
          break;
      }
    }
    text += '\n';
  }
  return text;
}

TEST_F(Chooser, TheBoxIsDrawnAsThePictureShowsIt) {
  choose({key(VK_UP), key(VK_ESCAPE)});
  std::ifstream file(TW_CORE_FIXTURES "/zoom_chooser.txt");
  ASSERT_TRUE(file) << "the picture zoom_chooser.txt";
  std::stringstream expected;
  expected << file.rdbuf();
  EXPECT_EQ(picture(headless_chooser().box), expected.str());
}

}  // namespace
