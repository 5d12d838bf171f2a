// demo-fullscreen on Xvfb: it covers the screen with demo frames (the desktop's own mode here,
// since Xvfb offers no other, with the picture scaled keeping its aspect), Escape ends it with
// status 0, and the screen is as it was afterwards.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/xwindow/reference.h"
#include "tests/xwindow/xsession.h"

namespace {

const std::string kTitle = "Tarnweave v0.01 - Vexoid win demo(Mornick)";

// 5:4, so the 4:3 picture is scaled by 2 to 1280 x 960 with black bars of 32 rows above and
// below.
constexpr int kScreenWidth = 1280, kScreenHeight = 1024, kBar = 32;

TEST(FullscreenX, CoversTheScreenWithDemoFramesAndEscapeLeavesItAsItWas) {
  if (!tool_exists("Xvfb") || !tool_exists("xdotool")) GTEST_SKIP() << "needs Xvfb and xdotool";
  XSession session{-1, "", nullptr};
  ASSERT_TRUE(xsession_start(session, kScreenWidth, kScreenHeight, 24));
  const Window root = DefaultRootWindow(session.connection);
  Frame before;
  ASSERT_TRUE(screenshot(session, root, kScreenWidth, kScreenHeight, before));

  pid_t demo = spawn({TW_DEMO_FULLSCREEN}, session.display);
  ASSERT_GT(demo, 0);
  XWindow window{};
  bool covering = false;
  for (int i = 0; i < 250 && !covering; ++i) {
    covering = wait_window(session, kTitle, true, 20, window) && window.x == 0 && window.y == 0 &&
               window.width == kScreenWidth && window.height == kScreenHeight;
  }
  EXPECT_TRUE(covering) << window.width << "x" << window.height << "+" << window.x << "+"
                        << window.y;

  sleep_ms(300);
  Frame shot;
  ASSERT_TRUE(screenshot(session, root, kScreenWidth, kScreenHeight, shot));
  const std::vector<Frame> frames = capture_frames(tick_count_now());
  ASSERT_EQ(frames.size(), 360u);
  int64_t lit_bar_pixels = 0;
  for (int y = 0; y < kBar; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      lit_bar_pixels += shot[y * kScreenWidth + x] != 0;
      lit_bar_pixels += shot[(kScreenHeight - 1 - y) * kScreenWidth + x] != 0;
    }
  }
  EXPECT_EQ(lit_bar_pixels, 0);
  // Each frame pixel is a 2 x 2 block on the screen.
  Frame sampled(640 * 480);
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      sampled[y * 640 + x] = shot[(kBar + 2 * y) * kScreenWidth + 2 * x];
    }
  }
  const Match match = best_match(frames, sampled, 0xFFFFFF);
  EXPECT_LE(match.differing, 640 * 480 / 100) << "closest is frame " << match.frame + 1;

  run({"xdotool", "windowfocus", "--sync", std::to_string(window.id)}, session.display);
  run({"xdotool", "key", "Escape"}, session.display);
  int status = -1;
  EXPECT_TRUE(wait_exit(demo, kEndMs, status)) << "still running";
  EXPECT_EQ(status, 0);
  stop_child(demo);

  sleep_ms(200);
  Frame after;
  ASSERT_TRUE(screenshot(session, root, kScreenWidth, kScreenHeight, after));
  EXPECT_TRUE(after == before);
  EXPECT_EQ(DisplayWidth(session.connection, 0), kScreenWidth);
  EXPECT_EQ(DisplayHeight(session.connection, 0), kScreenHeight);
  EXPECT_TRUE(windows_named(session, kTitle).empty());
  xsession_stop(session);
}

}  // namespace
