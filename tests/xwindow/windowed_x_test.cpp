// demo-windowed in a real X window on Xvfb: its frames, its endings, its zoom, and no display.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/xwindow/reference.h"
#include "tests/xwindow/xsession.h"

namespace {

const std::string kTitle = "Tarnweave v0.01 - Vexoid win demo(Mornick)";

// The demo runs on the real clock; frames captured at about the same tick count agree but for
// the few pixels that the wobble moves in between.
constexpr int64_t kTolerance = 640 * 480 / 100;

class WindowedX : public ::testing::Test {
 protected:
  void start(int depth) {
    if (!tool_exists("Xvfb") || !tool_exists("xdotool")) GTEST_SKIP() << "needs Xvfb and xdotool";
    ASSERT_TRUE(xsession_start(session_, 1024, 768, depth));
    demo_ = spawn({TW_DEMO_WINDOWED}, session_.display);
    ASSERT_GT(demo_, 0);
    ASSERT_TRUE(wait_window(session_, kTitle, true, 10000, window_));
  }
  void TearDown() override {
    stop_child(demo_);
    xsession_stop(session_);
  }

  void key(const char *name) {
    run({"xdotool", "windowfocus", "--sync", std::to_string(window_.id)}, session_.display);
    run({"xdotool", "key", name}, session_.display);
  }

  void expect_demo_frames(uint32_t mask) {
    sleep_ms(300);  // a few frames in
    Frame shot;
    ASSERT_TRUE(screenshot(session_, window_.id, 640, 480, shot));
    const std::vector<Frame> frames = capture_frames(tick_count_now());
    ASSERT_EQ(frames.size(), 360u);
    const Match match = best_match(frames, shot, mask);
    EXPECT_LE(match.differing, kTolerance) << "closest is frame " << match.frame + 1;
  }

  void expect_exit_within(int milliseconds, int expected) {
    int status = -1;
    ASSERT_TRUE(wait_exit(demo_, milliseconds, status)) << "still running";
    demo_ = -1;
    EXPECT_EQ(status, expected);
  }

  XSession session_{-1, "", nullptr};
  pid_t demo_ = -1;
  XWindow window_{};
};

TEST_F(WindowedX, Depth24ShowsDemoFramesInACentredWindowAndEscapeEndsWithZero) {
  start(24);
  EXPECT_EQ(window_.width, 640);
  EXPECT_EQ(window_.height, 480);
  EXPECT_EQ(window_.x, 192);
  EXPECT_EQ(window_.y, 144);
  expect_demo_frames(0xFFFFFF);
  key("Escape");
  expect_exit_within(1000, 0);
}

TEST_F(WindowedX, Depth16ShowsFramesInFiveSixFiveAndClosingTheWindowEndsWithZero) {
  start(16);
  expect_demo_frames(0xF8FCF8);
  send_delete(session_, window_.id);
  expect_exit_within(1000, 0);
}

// The middle entry of the chooser, found in a picture of it: the span of rows in its centre
// column that differ from the background.
bool middle_entry(XSession &session, const XWindow &chooser, int &x, int &y) {
  Frame shot;
  if (!screenshot(session, chooser.id, chooser.width, chooser.height, shot)) return false;
  const int column = chooser.width / 2;
  const uint32_t background = shot[1 * chooser.width + 1];
  int first = -1, last = -1;
  for (int row = 0; row < chooser.height; ++row) {
    if (shot[row * chooser.width + column] == background) continue;
    if (first < 0) first = row;
    last = row;
  }
  if (first < 0) return false;
  x = chooser.x + column;
  y = chooser.y + (first + last) / 2;
  return true;
}

TEST_F(WindowedX, TheZoomChooserOffersTheEntriesAndZoomTwoDoublesTheWindow) {
  start(24);
  key("alt+space");
  XWindow chooser{};
  ASSERT_TRUE(wait_window(session_, kTitle, false, 5000, chooser));
  int x = 0, y = 0;
  ASSERT_TRUE(middle_entry(session_, chooser, x, y));
  run({"xdotool", "mousemove", std::to_string(x), std::to_string(y), "click", "1"},
      session_.display);

  XWindow zoomed{};
  for (int i = 0; i < 100; ++i) {
    ASSERT_TRUE(geometry(session_, window_.id, zoomed));
    if (zoomed.width != 640) break;
    sleep_ms(20);
  }
  EXPECT_EQ(zoomed.width, 1280);
  EXPECT_EQ(zoomed.height, 960);
  EXPECT_EQ(zoomed.x, -128);  // (1024 - 1280) >> 1
  EXPECT_EQ(zoomed.y, -96);
  key("Escape");
  expect_exit_within(1000, 0);
}

TEST(WindowedNoDisplay, EndsAtOnceWithMinusOne) {
  const pid_t demo = spawn({TW_DEMO_WINDOWED}, "");
  ASSERT_GT(demo, 0);
  int status = -1;
  ASSERT_TRUE(wait_exit(demo, 2000, status));
  EXPECT_EQ(status, 255);
}

}  // namespace
