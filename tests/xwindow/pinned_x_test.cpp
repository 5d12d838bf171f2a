// The clock pinned through TARNWEAVE_TICKS: demo-windowed's window then shows exactly
// demo-capture's frames at the same ticks, pixel for pixel, and the variable's value is taken
// only when it is a whole number of milliseconds.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "tests/xwindow/reference.h"
#include "tests/xwindow/xsession.h"

namespace {

const std::string kTitle = "Tarnweave v0.01 - Vexoid win demo(Mornick)";
// Well past the start, so that the wobble stands somewhere else than at tick 0.
constexpr uint32_t kTicks = 123456;
// Screenshots of different frames that must each be one of the capture's.
constexpr size_t kShots = 5;

std::string output_path() {
  const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
  return std::string(TW_X_OUTPUT_DIR) + "/" + test->name() + ".demo.log";
}

std::string output_of(const std::string &path) {
  std::ifstream file(path);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

class PinnedWindowedX : public ::testing::Test {
 protected:
  void TearDown() override {
    stop_child(demo_);
    xsession_stop(session_);
  }
  XSession session_{-1, "", nullptr};
  pid_t demo_ = -1;
};

TEST_F(PinnedWindowedX, Depth24WindowShowsExactlyTheCaptureFramesAtTheSameTicks) {
  if (!tool_exists("Xvfb")) GTEST_SKIP() << "needs Xvfb";
  ASSERT_TRUE(xsession_start(session_, 1024, 768, 24));
  const std::string log = output_path();
  demo_ = spawn({TW_DEMO_WINDOWED}, session_.display, log,
                {"TARNWEAVE_TICKS=" + std::to_string(kTicks)});
  ASSERT_GT(demo_, 0);
  // The reference is drawn while the demo starts.
  const std::vector<Frame> frames = capture_frames(kTicks);
  ASSERT_EQ(frames.size(), 360u) << "demo-capture gave no frames";
  XWindow window{};
  ASSERT_TRUE(wait_window(session_, kTitle, true, kAppearMs, window))
      << "no demo window; the demo said:\n"
      << output_of(log);
  ASSERT_EQ(window.width, 640);
  ASSERT_EQ(window.height, 480);
  // Until its first frame the window may show anything; from then on every screenshot is one
  // of the capture's frames, and the frames go on.
  std::set<int> seen;
  int shots = 0;
  // Bounded by the clock: a window that never matches costs a whole comparison per screenshot.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kAppearMs);
  while (seen.size() < kShots && std::chrono::steady_clock::now() < deadline) {
    Frame shot;
    ASSERT_TRUE(screenshot(session_, window.id, 640, 480, shot));
    const Match match = best_match(frames, shot, 0xFFFFFF);
    if (match.differing == 0) {
      ++shots;
      seen.insert(match.frame);
    } else {
      ASSERT_EQ(shots, 0) << "screenshot " << shots + 1 << " is none of the frames; closest is "
                          << "frame " << match.frame + 1 << ", " << match.differing
                          << " pixels apart";
    }
    sleep_ms(20);
  }
  EXPECT_GT(shots, 0) << "the window never showed one of the frames";
  EXPECT_GE(seen.size(), kShots) << "in " << shots << " matching screenshots";
}

// Through demo-capture, whose clock the variable pins in place of --ticks: a whole number of
// milliseconds up to 2^32 - 1 is taken, anything else leaves the clock where --ticks put it.
TEST(PinnedClock, TheVariableTakesOnlyAWholeNumberOfMilliseconds) {
  constexpr uint32_t kOption = 500;
  struct Case {
    const char *value;
    uint32_t ticks;  // the clock the frame must show
  };
  const Case cases[] = {
      {"123456", 123456},
      {"0", 0},
      {"4294967295", 4294967295u},
      {"0004294967295", 4294967295u},
      {"", kOption},
      {"4294967296", kOption},
      {"-1", kOption},
      {"+7", kOption},
      {" 7", kOption},
      {"7 ", kOption},
      {"12a", kOption},
      {"0x10", kOption},
  };
  const std::vector<Frame> option = capture_frames(kOption, 1, 1);
  ASSERT_EQ(option.size(), 1u);
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string("TARNWEAVE_TICKS=\"") + c.value + "\"");
    const std::vector<Frame> expected = capture_frames(c.ticks, 1, 1);
    ASSERT_EQ(expected.size(), 1u);
    if (c.ticks != kOption) {
      ASSERT_TRUE(expected[0] != option[0]) << "the clocks show the same";
    }
    setenv("TARNWEAVE_TICKS", c.value, 1);
    const std::vector<Frame> got = capture_frames(kOption, 1, 1);
    unsetenv("TARNWEAVE_TICKS");
    ASSERT_EQ(got.size(), 1u);
    EXPECT_TRUE(got[0] == expected[0]);
  }
}

}  // namespace
