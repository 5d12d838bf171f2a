// The window's functions in a real X window on Xvfb, step by step through the window probe: the
// caption becomes the X window's name, zoom 3 is exactly 960 x 600, the whole screen is covered
// with the picture at the largest whole multiple between black bars, and the window comes back.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "tests/xwindow/xsession.h"

namespace {

// Polls until the window has this size: the desktop applies a change after the program asked.
bool wait_size(XSession &session, XWindow &window, int width, int height) {
  for (int i = 0; i < kAppearMs / 20; ++i) {
    if (geometry(session, window.id, window) && window.width == width && window.height == height) {
      return true;
    }
    sleep_ms(20);
  }
  return false;
}

bool printed(const std::string &path, const std::string &line) {
  std::ifstream file(path);
  for (std::string got; std::getline(file, got);) {
    if (got == line) return true;
  }
  return false;
}

TEST(WindowX, TitleZoomAndTheWholeScreenReachTheDesktop) {
  if (!tool_exists("Xvfb") || !tool_exists("xdotool")) GTEST_SKIP() << "needs Xvfb and xdotool";
  XSession session{-1, "", nullptr};
  ASSERT_TRUE(xsession_start(session, 1024, 768, 24));
  const std::string output = std::string(TW_X_OUTPUT_DIR) + "/WindowX.probe.log";
  const pid_t probe = spawn({TW_WINDOW_PROBE}, session.display, output);
  ASSERT_GT(probe, 0);
  XWindow window{};
  ASSERT_TRUE(wait_window(session, "Tarnweave window", true, kAppearMs, window));
  const std::string id = std::to_string(window.id);
  run({"xdotool", "windowfocus", "--sync", id}, session.display);
  // Each step when the probe has said the last one's outcome.
  auto step = [&](const std::string &line) {
    run({"xdotool", "key", "--window", id, "n"}, session.display);
    bool seen = false;
    for (int i = 0; i < kAppearMs / 20 && !seen; ++i) {
      seen = printed(output, line);
      if (!seen) sleep_ms(20);
    }
    EXPECT_TRUE(seen) << "no \"" << line << "\"";
    return seen;
  };

  ASSERT_TRUE(step("step title 320 200"));
  EXPECT_EQ(windows_named(session, "Zo\xC3\xAB \xE2\x9C\x93").size(), 1u);
  ASSERT_TRUE(step("step zoom 960 600"));
  EXPECT_TRUE(wait_size(session, window, 960, 600));

  // 320 x 200 three times, 960 x 600, at (32, 84) of the 1024 x 768 screen.
  ASSERT_TRUE(step("step fullscreen 1024 768"));
  ASSERT_TRUE(wait_size(session, window, 1024, 768));
  EXPECT_EQ(window.x, 0);
  EXPECT_EQ(window.y, 0);
  sleep_ms(300);  // a frame at the new size
  std::vector<uint32_t> pixels;
  ASSERT_TRUE(screenshot(session, window.id, 1024, 768, pixels));
  struct Probe {
    int x, y;
    uint32_t colour;
  };
  for (const Probe &p : {Probe{31, 384, 0}, Probe{32, 84, 0xFFFFFF}, Probe{991, 683, 0xFFFFFF},
                         Probe{992, 683, 0}, Probe{512, 83, 0}, Probe{512, 684, 0}}) {
    EXPECT_EQ(pixels[static_cast<size_t>(p.y) * 1024 + p.x] & 0xFFFFFF, p.colour)
        << "at (" << p.x << ", " << p.y << ")";
  }

  ASSERT_TRUE(step("step windowed 960 600"));
  EXPECT_TRUE(wait_size(session, window, 960, 600));
  EXPECT_EQ(window.x, 32);
  EXPECT_EQ(window.y, 84);
  ASSERT_TRUE(step("step cursor 960 600"));

  run({"xdotool", "key", "--window", id, "Escape"}, session.display);
  int status = -1;
  EXPECT_TRUE(wait_exit(probe, kEndMs, status));
  EXPECT_EQ(status, 0);
  xsession_stop(session);
}

}  // namespace
