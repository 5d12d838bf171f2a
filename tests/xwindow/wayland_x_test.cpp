// Both programs on a real Wayland compositor (weston's X11 back end inside Xvfb) with no X
// display of their own: changing frames, every ending with status 0, the zoom and the chooser's
// keys inside the window, fullscreen covering the output with the aspect kept, the compositor's
// loss one line and status 1 whenever it comes.

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "tests/xwindow/keyboard.h"
#include "tests/xwindow/reference.h"
#include "tests/xwindow/xsession.h"

namespace {

constexpr int64_t kTolerance = 640 * 480 / 100;

// Pixels that differ by more than slack in some channel.
int64_t differing(const Frame &frame, const Frame &picture, int slack, int64_t enough) {
  int64_t count = 0;
  for (size_t p = 0; p < picture.size() && count < enough; ++p) {
    for (int shift = 0; shift <= 16; shift += 8) {
      const int a = static_cast<int>(frame[p] >> shift & 0xFF);
      const int b = static_cast<int>(picture[p] >> shift & 0xFF);
      if (a - b > slack || b - a > slack) {
        ++count;
        break;
      }
    }
  }
  return count;
}

Match closest(const std::vector<Frame> &frames, const Frame &picture, int slack) {
  Match best{-1, INT64_MAX};
  for (size_t f = 0; f < frames.size(); ++f) {
    const int64_t count = differing(frames[f], picture, slack, best.differing);
    if (count < best.differing) best = {static_cast<int>(f), count};
  }
  return best;
}

// The demo's frame that a look at its picture shows, each channel within slack (a picture that
// the compositor scales is filtered). Wayland shows a frame a little after it was drawn, by as
// long as the compositor and SDL's renderer keep it waiting (longer on a busy machine), so the
// clock is looked back over, with the angle the closest frame has.
Match demo_match(const Frame &picture, int slack = 0) {
  const uint32_t now = tick_count_now();
  Match best = closest(capture_frames(now), picture, slack);
  if (best.frame < 0) return best;
  const int first = std::max(1, best.frame - 1), last = std::min(360, best.frame + 3);
  for (uint32_t lag = 20; lag <= 600 && best.differing > kTolerance; lag += 20) {
    const Match earlier = closest(capture_frames(now - lag, first, last), picture, slack);
    if (earlier.frame >= 0 && earlier.differing < best.differing) {
      best = {earlier.frame + first - 1, earlier.differing};
    }
  }
  return best;
}

// The X screen's margin right of and below weston's output.
constexpr int kMargin = 16;

struct Picture {
  int x, y;  // its top left corner on the output
};

class OnWayland : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TW_DRIVER_SHOWS_WAYLAND) GTEST_SKIP() << "the " TW_DRIVER " driver lacks Wayland windows";
    if (!tool_exists("Xvfb") || !tool_exists("xdotool") || !tool_exists("weston")) {
      GTEST_SKIP() << "needs Xvfb, xdotool and weston";
    }
  }
  void TearDown() override {
    stop_child(demo_);
    wayland_stop(wayland_);
    xsession_stop(session_);
  }

  // A failure here ends the test: call it through ASSERT_NO_FATAL_FAILURE.
  void start(int width, int height, const char *program,
             const std::vector<std::string> &options = {}) {
    width_ = width;
    height_ = height;
    ASSERT_TRUE(xsession_start(session_, width + kMargin, height + kMargin, 24));
    ASSERT_TRUE(wayland_start(session_, wayland_, width, height, output_path("weston")))
        << "weston did not start; it said:\n"
        << output_of("weston");
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), options.begin(), options.end());
    std::vector<std::string> changes = wayland_environment(wayland_);
    // No leak check on Wayland: what SDL's Wayland libraries keep to the end (libdecor, its
    // plugin and the fonts it draws with, Mesa) is found in part in plugins already unloaded,
    // which the check can no longer name, so no suppression can tell it from ours; the stack's
    // slow unwinding, which could, hangs in those libraries. The leak check runs on X11.
    changes.emplace_back("ASAN_OPTIONS=detect_leaks=0");
    changes.emplace_back("LSAN_OPTIONS");
    // Mesa draws SDL's renderer in software here; a thread a processor would crowd the machine.
    changes.emplace_back("LP_NUM_THREADS=2");
    demo_ = spawn_with(argv, changes, output_path("demo"));
    ASSERT_GT(demo_, 0);
  }

  static std::string output_path(const std::string &who) {
    const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(test->test_suite_name()) + "." + test->name();
    for (char &c : name) {
      if (c == '/') c = '_';
    }
    return std::string(TW_X_OUTPUT_DIR) + "/" + name + "." + who + ".log";
  }
  static std::string output_of(const std::string &who) {
    std::ifstream file(output_path(who));
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }

  bool shoot(Frame &shot) {
    return screenshot(session_, DefaultRootWindow(session_.connection), width_, height_, shot);
  }

  // The pointer comes into weston's window from the margin beside it, and goes to x, y there.
  void pointer_to(int x, int y) {
    run({"xdotool", "mousemove", std::to_string(width_ + kMargin / 2),
         std::to_string(height_ + kMargin / 2)},
        session_.display);
    sleep_ms(100);
    run({"xdotool", "mousemove", std::to_string(x), std::to_string(y)}, session_.display);
    sleep_ms(200);
  }

  // The keyboard goes to weston's window on the X display, which has the X focus since weston
  // started, and from there to the demo, which weston gave its keyboard as the window came.
  // Moving the X focus here could lose weston's keyboard (see wayland_start).
  void key(const char *name) {
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(session_.connection, &focus, &revert);
    EXPECT_EQ(focus, wayland_.output) << "the X focus left weston's window";
    run({"xdotool", "key", name}, session_.display);
  }

  // The demo's picture of this size on the output: a black rectangle with the desktop, not
  // black, beside its left and bottom edges (the decorations lie above it).
  static bool find_picture(const Frame &shot, int width, int height, int pw, int ph,
                           Picture &found) {
    auto at = [&](int x, int y) { return shot[static_cast<size_t>(y) * width + x]; };
    for (int bottom = ph - 1; bottom < height - 1; ++bottom) {
      for (int x = 1; x + pw < width; ++x) {
        if (at(x, bottom) != 0 || at(x - 1, bottom) == 0 || at(x, bottom + 1) == 0) continue;
        const int right = x + pw - 1, top = bottom - ph + 1;
        if (at(right, bottom) == 0 && at(right + 1, bottom) != 0 && at(right, bottom + 1) != 0 &&
            at(x, top) == 0 && at(x - 1, top) != 0 && at(right, top) == 0) {
          found = {x, top};
          return true;
        }
      }
    }
    return false;
  }

  // Polls until the demo's picture of this size is on the output.
  bool wait_picture(int pw, int ph, Picture &found) {
    Frame shot;
    for (int i = 0; i < kAppearMs / 50; ++i) {
      if (shoot(shot) && find_picture(shot, width_, height_, pw, ph, found)) return true;
      sleep_ms(50);
    }
    return false;
  }

  // The picture's part of a screenshot, as a frame of pw x ph.
  Frame cut(const Frame &shot, const Picture &at, int pw, int ph) const {
    Frame out(static_cast<size_t>(pw) * ph);
    for (int y = 0; y < ph; ++y) {
      for (int x = 0; x < pw; ++x) {
        out[static_cast<size_t>(y) * pw + x] =
            shot[static_cast<size_t>(at.y + y) * width_ + at.x + x];
      }
    }
    return out;
  }

  // Two looks at the region a moment apart differ: the frames change.
  void expect_frames_change(const Picture &at, int pw, int ph) {
    Frame first, second;
    ASSERT_TRUE(shoot(first));
    bool changed = false;
    for (int i = 0; i < 50 && !changed; ++i) {
      sleep_ms(100);
      ASSERT_TRUE(shoot(second));
      changed = cut(first, at, pw, ph) != cut(second, at, pw, ph);
    }
    EXPECT_TRUE(changed) << "the picture stands still";
  }

  // Polls until the fullscreen window covers the output: the panel's top row is gone.
  bool wait_covered() {
    Frame shot;
    for (int i = 0; i < kAppearMs / 50; ++i) {
      sleep_ms(50);
      if (!shoot(shot)) return false;
      if (shot[0] == 0 && shot[width_ - 1] == 0) return true;
    }
    return false;
  }

  void expect_exit_within(int milliseconds, int expected) {
    int status = -1;
    ASSERT_TRUE(wait_exit(demo_, milliseconds, status)) << "still running";
    demo_ = -1;
    EXPECT_EQ(status, expected);
    EXPECT_EQ(output_of("demo"), "");
  }

  XSession session_{-1, "", nullptr};
  WaylandSession wayland_{-1, "", "", 0};
  pid_t demo_ = -1;
  int width_ = 0, height_ = 0;
};

// The frames are the demo's, shown one to one in a window of 640 x 480.
TEST_F(OnWayland, TheWindowShowsTheDemosFrames) {
  ASSERT_NO_FATAL_FAILURE(start(1024, 768, TW_DEMO_WINDOWED));
  Picture at{};
  ASSERT_TRUE(wait_picture(640, 480, at)) << output_of("demo");
  // The first frames come slowly while SDL's renderer starts; once it runs, the frame shown is
  // the one just drawn.
  sleep_ms(1500);
  Frame shot;
  ASSERT_TRUE(shoot(shot));
  // Found again: the window may have moved once its decorations came.
  ASSERT_TRUE(find_picture(shot, width_, height_, 640, 480, at));
  const Match match = demo_match(cut(shot, at, 640, 480));
  ASSERT_GE(match.frame, 0) << "no frames to compare with";
  EXPECT_LE(match.differing, kTolerance) << "closest is frame " << match.frame + 1;
  key("Escape");
  expect_exit_within(kEndMs, 0);
}

// A right click opens the chooser inside the window; Escape there leaves the demo running;
// Alt+Space opens it again, and Down and Return take Zoom 2 x 2: the picture doubles; Escape then
// ends the demo.
TEST_F(OnWayland, TheChoosersKeysZoomTheWindow) {
  ASSERT_NO_FATAL_FAILURE(start(1600, 1200, TW_DEMO_WINDOWED));
  Picture at{};
  ASSERT_TRUE(wait_picture(640, 480, at)) << output_of("demo");
  sleep_ms(300);
  ASSERT_TRUE(wait_picture(640, 480, at));
  pointer_to(at.x + 100, at.y + 100);
  run({"xdotool", "click", "3"}, session_.display);
  sleep_ms(500);
  Frame shot;
  ASSERT_TRUE(shoot(shot));
  // The chooser's light background in the middle of the picture.
  EXPECT_EQ(shot[static_cast<size_t>(at.y + 240) * width_ + at.x + 320] & 0xF0F0F0, 0xF0F0F0u);
  key("Escape");
  sleep_ms(300);
  int status = 0;
  EXPECT_FALSE(wait_exit(demo_, 0, status)) << "ended with " << status;

  key("alt+space");
  sleep_ms(300);
  key("Down");
  key("Return");
  Picture zoomed{};
  ASSERT_TRUE(wait_picture(1280, 960, zoomed));
  expect_frames_change(zoomed, 1280, 960);
  key("Escape");
  expect_exit_within(kEndMs, 0);
}

// 5:4, so the 4:3 picture is scaled by 2 to 1280 x 960 with black bars of 32 rows above and
// below; the frames change.
TEST_F(OnWayland, FullscreenCoversTheOutputKeepingTheAspect) {
  constexpr int kWidth = 1280, kHeight = 1024, kBar = 32;
  ASSERT_NO_FATAL_FAILURE(start(kWidth, kHeight, TW_DEMO_FULLSCREEN));
  Frame shot;
  bool covered = false;
  for (int i = 0; i < kAppearMs / 50 && !covered; ++i) {
    sleep_ms(50);
    ASSERT_TRUE(shoot(shot));
    // The desktop's panel is gone from the top rows, and the bars are black.
    covered = true;
    for (int y = 0; y < kBar && covered; ++y) {
      for (int x = 0; x < kWidth && covered; ++x) {
        covered = shot[static_cast<size_t>(y) * kWidth + x] == 0 &&
                  shot[static_cast<size_t>(kHeight - 1 - y) * kWidth + x] == 0;
      }
    }
  }
  ASSERT_TRUE(covered) << output_of("demo");
  sleep_ms(1500);  // as in the window: past the slow first frames
  ASSERT_TRUE(shoot(shot));
  // Each frame pixel is a 2 x 2 block, which the compositor's filter blends with its
  // neighbours: their mean, within three eighths of the range.
  Frame sampled(640 * 480);
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      uint32_t mean = 0;
      for (int shift = 0; shift <= 16; shift += 8) {
        uint32_t sum = 0;
        for (int dy = 0; dy < 2; ++dy) {
          for (int dx = 0; dx < 2; ++dx) {
            sum +=
                shot[static_cast<size_t>(kBar + 2 * y + dy) * kWidth + 2 * x + dx] >> shift & 0xFF;
          }
        }
        mean |= (sum / 4) << shift;
      }
      sampled[static_cast<size_t>(y) * 640 + x] = mean;
    }
  }
  const Match match = demo_match(sampled, 96);
  ASSERT_GE(match.frame, 0) << "no frames to compare with";
  EXPECT_LE(match.differing, kTolerance) << "closest is frame " << match.frame + 1;
  expect_frames_change({0, kBar}, kWidth, kHeight - 2 * kBar);
  key("Escape");
  expect_exit_within(kEndMs, 0);
}

// Through weston the keys are the same as on X: SDL names them by the evdev codes weston passes
// on, as it names X's key codes on X; a key held repeats. The key tester prints them, and its
// screenshot shows each.
TEST_F(OnWayland, EveryKeyArrivesByItsCodeAndAHeldKeyRepeats) {
  const std::string file = output_path("keys") + ".png";
  ASSERT_NO_FATAL_FAILURE(start(1024, 768, TW_KEYS, {file}));
  bool open = false;
  for (int i = 0; i < kAppearMs / 20 && !open; ++i) {
    open = output_of("demo").find("open\n") != std::string::npos;
    if (!open) sleep_ms(20);
  }
  ASSERT_TRUE(open) << output_of("demo");
  sleep_ms(500);  // weston gives the window its keyboard once it is shown
  // SDL repeats a held key itself here, at the rate weston gives.
  ASSERT_EQ(run({"xdotool", "keydown", "BackSpace"}, session_.display), 0);
  sleep_ms(1200);
  ASSERT_EQ(run({"xdotool", "keyup", "BackSpace"}, session_.display), 0);
  ASSERT_TRUE(type_keyboard(session_));
  int status = -1;
  ASSERT_TRUE(wait_exit(demo_, kEndMs, status)) << "still running";
  demo_ = -1;
  EXPECT_EQ(status, 0);
  std::vector<std::string> printed;
  std::istringstream said(output_of("demo"));
  bool repeated = false;
  for (std::string line; std::getline(said, line);) {
    if (line == "repeat 8") repeated = true;
    if (line != "repeat 8") printed.push_back(line);
  }
  EXPECT_TRUE(repeated);
  EXPECT_EQ(keyboard_difference(printed), "");
  Frame shot;
  ASSERT_TRUE(read_frame(file, shot));
  EXPECT_EQ(keyboard_unseen(shot), "");
}

// A compositor with no seat: SDL 2.26 would crash in its start-up there; the programs say so in
// one line and end with -1 instead.
TEST(SeatlessWayland, BothProgramsSayWhyInOneLineAndEndWithMinusOne) {
  if (!TW_DRIVER_SHOWS_WAYLAND) GTEST_SKIP() << "the " TW_DRIVER " driver lacks Wayland windows";
  if (!tool_exists("weston")) GTEST_SKIP() << "needs weston";
  WaylandSession wayland{-1, "", "", 0};
  const std::string log = std::string(TW_X_OUTPUT_DIR) + "/SeatlessWayland.weston.log";
  ASSERT_TRUE(wayland_start_seatless(wayland, log));
  for (const char *path : {TW_DEMO_WINDOWED, TW_DEMO_FULLSCREEN}) {
    SCOPED_TRACE(path);
    const std::string output = std::string(TW_X_OUTPUT_DIR) + "/SeatlessWayland.demo.log";
    std::vector<std::string> changes = wayland_environment(wayland);
    changes.insert(changes.end(), {"ASAN_OPTIONS", "LSAN_OPTIONS"});
    const pid_t demo = spawn_with({path}, changes, output);
    int status = -1;
    ASSERT_TRUE(wait_exit(demo, kEndMs, status));
    EXPECT_EQ(status, 255);
    std::ifstream file(output);
    const std::string said((std::istreambuf_iterator<char>(file)),
                           std::istreambuf_iterator<char>());
    const std::string program = std::string(path).substr(std::string(path).rfind('/') + 1);
    EXPECT_EQ(said, program +
                        ": cannot open the Wayland display \"tw-seatless\": the compositor "
                        "offers no seat (no keyboard, no pointer), without which this SDL "
                        "cannot start on it\n");
  }
  wayland_stop(wayland);
}

struct Ending {
  const char *name;
  const char *keys;   // pressed, or
  int signal_number;  // sent to the process, or (both empty) the decoration's close button
};

const Ending kEndings[] = {
    {"Escape", "Escape", 0},       {"AltF4", "alt+F4", 0},        {"Close", nullptr, 0},
    {"Sigint", nullptr, SIGINT},   {"Sigterm", nullptr, SIGTERM}, {"Sighup", nullptr, SIGHUP},
    {"Sigquit", nullptr, SIGQUIT},
};

struct Program {
  const char *name;
  const char *path;
};

const Program kPrograms[] = {{"Windowed", TW_DEMO_WINDOWED}, {"Fullscreen", TW_DEMO_FULLSCREEN}};

class WaylandEndings : public OnWayland,
                       public testing::WithParamInterface<std::tuple<Program, Ending>> {};

TEST_P(WaylandEndings, EndWithZeroAndNothingSaid) {
  const auto &[program, ending] = GetParam();
  const bool windowed = program.path == std::string(TW_DEMO_WINDOWED);
  // The fullscreen window has no decorations to close it by: Alt+F4 is its close.
  if (!windowed && ending.keys == nullptr && ending.signal_number == 0) {
    GTEST_SKIP() << "no close button in fullscreen";
  }
  ASSERT_NO_FATAL_FAILURE(start(1024, 768, program.path, {"--fps", "60"}));
  Picture at{};
  const int pw = windowed ? 640 : 1024, ph = windowed ? 480 : 768;
  if (windowed) {
    ASSERT_TRUE(wait_picture(640, 480, at)) << output_of("demo");
    sleep_ms(300);  // where it stays once its decorations have come
    ASSERT_TRUE(wait_picture(640, 480, at));
  } else {
    ASSERT_TRUE(wait_covered()) << output_of("demo");
  }
  ASSERT_NO_FATAL_FAILURE(expect_frames_change(at, pw, ph));
  if (ending.keys != nullptr) {
    key(ending.keys);
  } else if (ending.signal_number != 0) {
    kill(demo_, ending.signal_number);
  } else {
    // libdecor's close button: the rightmost of the title bar's buttons above the picture.
    pointer_to(at.x + 640 - 14, at.y - 12);
    run({"xdotool", "click", "1"}, session_.display);
  }
  expect_exit_within(kEndMs, 0);
}

INSTANTIATE_TEST_SUITE_P(Ways, WaylandEndings,
                         testing::Combine(testing::ValuesIn(kPrograms),
                                          testing::ValuesIn(kEndings)),
                         [](const testing::TestParamInfo<std::tuple<Program, Ending>> &info) {
                           return std::string(std::get<0>(info.param).name) +
                                  std::get<1>(info.param).name;
                         });

// The compositor killed under either program, from as it starts to once its frames show: one
// line and status 1 (or, killed before the program reached it, the line that it cannot be
// opened and -1), within moments; never a program left spinning or a fault.
TEST_F(OnWayland, ALostCompositorEndsEitherProgramWithOneLine) {
  constexpr int kShown = -1;  // once the picture is on the output
  ASSERT_TRUE(xsession_start(session_, 1024 + kMargin, 768 + kMargin, 24));
  width_ = 1024;
  height_ = 768;
  for (const Program &program : kPrograms) {
    for (const int after_ms : {10, 40, 100, kShown}) {
      SCOPED_TRACE(
          std::string(program.name) + ", killed after " +
          (after_ms == kShown ? std::string("its frames show") : std::to_string(after_ms) + " ms"));
      ASSERT_TRUE(wayland_start(session_, wayland_, width_, height_, output_path("weston")))
          << output_of("weston");
      demo_ = spawn_with({program.path, "--fps", "60"},
                         {"DISPLAY", "WAYLAND_DISPLAY=" + wayland_.socket,
                          "XDG_RUNTIME_DIR=" + wayland_.runtime_dir, "ASAN_OPTIONS=detect_leaks=0",
                          "LSAN_OPTIONS", "LP_NUM_THREADS=2"},
                         output_path("demo"));
      ASSERT_GT(demo_, 0);
      if (after_ms == kShown) {
        Picture at{};
        const bool windowed = program.path == std::string(TW_DEMO_WINDOWED);
        ASSERT_TRUE(windowed ? wait_picture(640, 480, at) : wait_covered()) << output_of("demo");
      } else {
        sleep_ms(after_ms);
      }
      ASSERT_EQ(kill(wayland_.compositor, SIGKILL), 0);
      int status = -1;
      const bool ended = wait_exit(demo_, kEndMs, status);
      if (!ended) stop_child(demo_);
      demo_ = -1;
      wayland_stop(wayland_);
      ASSERT_TRUE(ended) << "still running";
      const std::string name =
          std::string(program.path).substr(std::string(program.path).rfind('/') + 1);
      const std::string lost =
          name + ": lost the connection to the Wayland display \"" + wayland_.socket + "\"\n";
      const std::string said = output_of("demo");
      if (status == 255 && after_ms != kShown) {
        EXPECT_EQ(said.rfind(name + ": cannot open the Wayland display", 0), 0u) << said;
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
      } else {
        EXPECT_EQ(status, 1);
        EXPECT_EQ(said, lost);
      }
    }
  }
}

}  // namespace
