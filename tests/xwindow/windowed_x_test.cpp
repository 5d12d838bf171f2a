// demo-windowed in a real X window on Xvfb: its frames, its endings, its zoom and the chooser
// that offers it, and no display.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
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
  void SetUp() override {
    if (!tool_exists("Xvfb") || !tool_exists("xdotool")) GTEST_SKIP() << "needs Xvfb and xdotool";
  }
  // A failure here ends the test: call it through ASSERT_NO_FATAL_FAILURE.
  void start(int depth, const std::vector<std::string> &options = {},
             const char *window_manager = nullptr) {
    ASSERT_TRUE(xsession_start(session_, 1024, 768, depth));
    if (window_manager != nullptr) {
      manager_ = spawn({window_manager}, session_.display, output_path("manager"));
      ASSERT_GT(manager_, 0);
      // Managing the screen, and handling what comes to it, before the demo's window comes.
      ASSERT_TRUE(wait_window_manager(session_, kAppearMs))
          << window_manager << " did not take the screen; it said:\n"
          << output_of("manager");
    }
    std::vector<std::string> argv{TW_DEMO_WINDOWED};
    argv.insert(argv.end(), options.begin(), options.end());
    demo_ = spawn(argv, session_.display, output_path("demo"));
    ASSERT_GT(demo_, 0);
    ASSERT_TRUE(wait_window(session_, kTitle, true, kAppearMs, window_))
        << "no demo window; the demo said:\n"
        << output_of("demo");
  }
  // What a program started by the test printed, kept beside the test's own binary.
  static std::string output_path(const std::string &who) {
    const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
    return std::string(TW_X_OUTPUT_DIR) + "/" + test->name() + "." + who + ".log";
  }
  static std::string output_of(const std::string &who) {
    std::ifstream file(output_path(who));
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }
  void TearDown() override {
    stop_child(demo_);
    stop_child(manager_);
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

  // Waits for the window to take this size; window_ then holds its geometry.
  bool wait_geometry(int width, int height) {
    for (int i = 0; i < kAppearMs / 20; ++i) {
      if (geometry(session_, window_.id, window_) && window_.width == width &&
          window_.height == height) {
        return true;
      }
      sleep_ms(20);
    }
    return false;
  }

  void expect_exit_within(int milliseconds, int expected) {
    int status = -1;
    ASSERT_TRUE(wait_exit(demo_, milliseconds, status)) << "still running";
    demo_ = -1;
    EXPECT_EQ(status, expected);
  }

  XSession session_{-1, "", nullptr};
  pid_t demo_ = -1, manager_ = -1;
  XWindow window_{};
};

TEST_F(WindowedX, Depth24ShowsDemoFramesInACentredWindowAndEscapeEndsWithZero) {
  ASSERT_NO_FATAL_FAILURE(start(24));
  EXPECT_EQ(window_.width, 640);
  EXPECT_EQ(window_.height, 480);
  EXPECT_EQ(window_.x, 192);
  EXPECT_EQ(window_.y, 144);
  expect_demo_frames(0xFFFFFF);
  key("Escape");
  expect_exit_within(kEndMs, 0);
}

TEST_F(WindowedX, Depth16ShowsFramesInFiveSixFiveAndClosingTheWindowEndsWithZero) {
  ASSERT_NO_FATAL_FAILURE(start(16));
  expect_demo_frames(0xF8FCF8);
  send_delete(session_, window_.id);
  expect_exit_within(kEndMs, 0);
}

const std::string kChooserTitle = "Window menu";

// The chooser lies wholly on the 1024 x 768 screen.
void expect_on_screen(const XWindow &chooser) {
  EXPECT_GE(chooser.x, 0);
  EXPECT_GE(chooser.y, 0);
  EXPECT_LE(chooser.x + chooser.width, 1024);
  EXPECT_LE(chooser.y + chooser.height, 768);
}

// Perceived brightness, 0 to 255.
int brightness(uint32_t rgb) {
  return static_cast<int>(
      (299 * (rgb >> 16 & 0xFF) + 587 * (rgb >> 8 & 0xFF) + 114 * (rgb & 0xFF)) / 1000);
}

// At depth 16, a right click opens the chooser, its entries stand out from their background,
// and a click on the middle entry (its three entries are of one height) doubles the window.
TEST_F(WindowedX, RightClickOpensAReadableChooserAndZoomTwoDoublesTheWindow) {
  ASSERT_NO_FATAL_FAILURE(start(16));
  // Once the demo is running: a click in the very instant the window appears can go astray.
  sleep_ms(300);
  run({"xdotool", "mousemove", "300", "300", "click", "3"}, session_.display);
  XWindow chooser{};
  ASSERT_TRUE(wait_window(session_, kChooserTitle, true, kAppearMs, chooser));
  expect_on_screen(chooser);
  Frame shot;
  ASSERT_TRUE(screenshot(session_, chooser.id, chooser.width, chooser.height, shot));
  int darkest = 255, lightest = 0;
  for (const uint32_t pixel : shot) {
    darkest = std::min(darkest, brightness(pixel));
    lightest = std::max(lightest, brightness(pixel));
  }
  EXPECT_GE(lightest - darkest, 200);

  run({"xdotool", "mousemove", std::to_string(chooser.x + chooser.width / 2),
       std::to_string(chooser.y + chooser.height / 2), "click", "1"},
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
  EXPECT_TRUE(windows_named(session_, kChooserTitle).empty());
  key("Escape");
  expect_exit_within(kEndMs, 0);
}

// Without a window manager, from the keyboard: after Zoom 4 x 4 the window's centre is the
// screen's but its corners are far off it, and the chooser still opens on the screen; Escape
// there abandons the choice and leaves the demo running; Zoom 1 x 1 brings the window back.
TEST_F(WindowedX, AfterZoomFourTheChooserIsOnScreenAndZoomOneBringsTheWindowBack) {
  ASSERT_NO_FATAL_FAILURE(start(24));
  const XWindow opened = window_;
  XWindow chooser{};
  key("alt+space");
  ASSERT_TRUE(wait_window(session_, kChooserTitle, true, kAppearMs, chooser));
  run({"xdotool", "key", "Down", "Down", "Return"}, session_.display);
  ASSERT_TRUE(wait_geometry(2560, 1920));
  EXPECT_EQ(window_.x, -768);
  EXPECT_EQ(window_.y, -576);

  key("alt+space");
  ASSERT_TRUE(wait_window(session_, kChooserTitle, true, kAppearMs, chooser));
  expect_on_screen(chooser);
  run({"xdotool", "key", "Escape"}, session_.display);
  sleep_ms(300);
  EXPECT_TRUE(windows_named(session_, kChooserTitle).empty());
  int status = 0;
  EXPECT_FALSE(wait_exit(demo_, 0, status)) << "ended with " << status;

  key("alt+space");
  ASSERT_TRUE(wait_window(session_, kChooserTitle, true, kAppearMs, chooser));
  expect_on_screen(chooser);
  run({"xdotool", "key", "Up", "Down", "Home", "Return"}, session_.display);
  ASSERT_TRUE(wait_geometry(640, 480));
  EXPECT_EQ(window_.x, opened.x);
  EXPECT_EQ(window_.y, opened.y);
  key("Escape");
  expect_exit_within(kEndMs, 0);
}

// Without a window manager nobody else gives the keyboard back once the chooser has gone: the
// demo does, so that Escape reaches it, pressed wherever the focus now is.
TEST_F(WindowedX, AfterTheChooserClosesEscapeStillEndsTheDemo) {
  ASSERT_NO_FATAL_FAILURE(start(24));
  key("alt+space");
  XWindow chooser{};
  ASSERT_TRUE(wait_window(session_, kChooserTitle, true, kAppearMs, chooser));
  run({"xdotool", "key", "Escape"}, session_.display);
  for (int i = 0; i < 100 && !windows_named(session_, kChooserTitle).empty(); ++i)
    sleep_ms(20);
  sleep_ms(200);
  run({"xdotool", "key", "Escape"}, session_.display);
  expect_exit_within(kEndMs, 0);
}

// The chooser is centred over the part of the window on the screen, and over the screen when
// none of it is there.
TEST_F(WindowedX, TheChooserOpensOverTheVisiblePartOfTheWindowOrTheScreen) {
  ASSERT_NO_FATAL_FAILURE(start(24));
  struct Placement {
    int x, y;                // where the window is moved to
    int centre_x, centre_y;  // the centre the chooser should have
  };
  for (const Placement &p : {Placement{700, 500, 862, 634}, Placement{1100, 900, 512, 384}}) {
    SCOPED_TRACE(p.x);
    run({"xdotool", "windowmove", "--sync", std::to_string(window_.id), std::to_string(p.x),
         std::to_string(p.y)},
        session_.display);
    sleep_ms(200);  // the demo hears of the move
    key("alt+space");
    XWindow chooser{};
    ASSERT_TRUE(wait_window(session_, kChooserTitle, true, kAppearMs, chooser));
    expect_on_screen(chooser);
    EXPECT_NEAR(chooser.x + chooser.width / 2, p.centre_x, 1);
    EXPECT_NEAR(chooser.y + chooser.height / 2, p.centre_y, 1);
    run({"xdotool", "key", "Escape"}, session_.display);
    sleep_ms(200);
  }
  key("Escape");
  expect_exit_within(kEndMs, 0);
}

// Under a window manager, which keeps Alt+Space for its own menu, a right click opens the
// chooser, and its keys work there too; the manager's menu leaves the demo running.
TEST_F(WindowedX, UnderAWindowManagerARightClickOpensTheChooser) {
  if (!tool_exists("openbox")) GTEST_SKIP() << "needs openbox";
  ASSERT_NO_FATAL_FAILURE(start(24, {}, "openbox"));
  sleep_ms(300);
  run({"xdotool", "mousemove", "400", "400", "click", "3"}, session_.display);
  XWindow chooser{};
  ASSERT_TRUE(wait_window(session_, kChooserTitle, true, kAppearMs, chooser));
  expect_on_screen(chooser);
  run({"xdotool", "key", "Down", "Return"}, session_.display);
  EXPECT_TRUE(wait_geometry(1280, 960));
  key("alt+space");
  sleep_ms(300);
  EXPECT_TRUE(windows_named(session_, kChooserTitle).empty());
  run({"xdotool", "key", "Escape"}, session_.display);
  sleep_ms(300);
  int status = 0;
  EXPECT_FALSE(wait_exit(demo_, 0, status)) << "ended with " << status;
  key("Escape");
  expect_exit_within(kEndMs, 0);
}

// --zoom applies the entry's zoom right after the open.
TEST_F(WindowedX, ZoomOnTheCommandLineOpensZoomed) {
  ASSERT_NO_FATAL_FAILURE(start(24, {"--zoom", "2"}));
  ASSERT_TRUE(wait_geometry(1280, 960));
  EXPECT_EQ(window_.x, -128);
  EXPECT_EQ(window_.y, -96);
  key("Escape");
  expect_exit_within(kEndMs, 0);
}

}  // namespace
