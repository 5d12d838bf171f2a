// Pacing and time in a real presenter (the windowed one) on the in-memory desktop, whose
// high-resolution counter follows the pinned tick count: each flip's sleep is read from the call
// log and the clock moved on by it, as a real sleep would.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "present/pacing.h"
#include "present/presenter.h"
#include "tests/support/headless_log.h"

namespace {

constexpr DWORD kStart = 5000;
const uint32_t kFrame[4 * 3] = {};

class Pacing : public testing::Test {
 protected:
  void SetUp() override {
    headless_reset();
    clock = kStart;
    headless_set_tick_count(clock);
    ASSERT_EQ(screen_set_fps(0), 1);
  }
  void TearDown() override {
    screen_close();
    screen_set_fps(0);
  }

  void open() { ASSERT_EQ(screen_open("pacing", 4, 3), 1); }

  // One frame that takes cost_ms to draw, then its flip; the milliseconds the flip slept.
  int frame(DWORD cost_ms) {
    clock += cost_ms;
    headless_set_tick_count(clock);
    headless_clear_log();
    screen_flip(kFrame);
    int slept = 0;
    for (const std::string &line : log_lines()) {
      int ms = 0;
      if (std::sscanf(line.c_str(), "Sleep(%d)", &ms) == 1) slept += ms;
    }
    clock += static_cast<DWORD>(slept);
    headless_set_tick_count(clock);
    return slept;
  }

  std::vector<int> frames(int count, DWORD cost_ms) {
    std::vector<int> sleeps;
    for (int i = 0; i < count; ++i)
      sleeps.push_back(frame(cost_ms));
    return sleeps;
  }

  DWORD clock = kStart;
};

TEST_F(Pacing, TakesZeroToTheMostAndTheDisplaysRateAndRefusesTheRest) {
  struct Case {
    int32_t fps;
    int32_t taken;
  };
  const Case cases[] = {{0, 1},
                        {1, 1},
                        {60, 1},
                        {SCREEN_FPS_MAX, 1},
                        {SCREEN_FPS_DISPLAY, 1},
                        {-2, 0},
                        {SCREEN_FPS_MAX + 1, 0},
                        {INT32_MIN, 0},
                        {INT32_MAX, 0}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.fps);
    EXPECT_EQ(screen_set_fps(c.fps), c.taken);
  }
}

// The default waits for nothing and asks the display nothing: the flip's calls stay as they were.
TEST_F(Pacing, UnpacedFlipsNeverWait) {
  open();
  EXPECT_EQ(frames(5, 3), (std::vector<int>{0, 0, 0, 0, 0}));
  EXPECT_EQ(count_logged("GetDeviceCaps"), 0);
}

// A second of frames at each rate ends exactly a second on, and a late frame restarts the
// schedule from itself: no burst makes up for it.
TEST_F(Pacing, FlipsKeepTheScheduleAndALateFrameRestartsIt) {
  for (const int32_t fps : {30, 144, int32_t{SCREEN_FPS_MAX}}) {
    SCOPED_TRACE(fps);
    ASSERT_EQ(screen_set_fps(fps), 1);
    open();
    const DWORD began = clock;
    frames(fps, 0);
    EXPECT_EQ(clock - began, 1000u);
    screen_close();
  }
  ASSERT_EQ(screen_set_fps(50), 1);  // 20 ms a frame
  open();
  EXPECT_EQ(frames(2, 5), (std::vector<int>{15, 15}));
  EXPECT_EQ(frame(70), 0);
  EXPECT_EQ(frames(2, 5), (std::vector<int>{15, 15}));
}

// A setting made before the open holds from it; one made while open starts a schedule of its
// own from then; a refused one leaves the schedule alone; a flip while closed waits for nothing.
TEST_F(Pacing, TheSettingHoldsFromTheOpenAndChangesWhileOpen) {
  ASSERT_EQ(screen_set_fps(50), 1);
  EXPECT_EQ(frame(0), 0);  // not open yet
  open();
  EXPECT_EQ(frame(5), 15);
  EXPECT_EQ(screen_set_fps(-7), 0);
  EXPECT_EQ(frame(5), 15);
  for (int i = 0; i < 3; ++i) {  // the same rate again: the schedule goes on as it was
    ASSERT_EQ(screen_set_fps(50), 1);
    EXPECT_EQ(frame(5), 15);
  }
  ASSERT_EQ(screen_set_fps(25), 1);  // 40 ms a frame, from now
  EXPECT_EQ(frame(10), 30);
  ASSERT_EQ(screen_set_fps(0), 1);
  EXPECT_EQ(frame(10), 0);
  screen_close();
  ASSERT_EQ(screen_set_fps(50), 1);
  EXPECT_EQ(frame(0), 0);  // closed
}

// The display's own rate where the platform reports it; 60 where it reports 0 or 1 (Windows'
// "the hardware's default"). The browser's build has no schedule for it: there every flip waits
// for the page's frame callback already, which comes at the display's rate.
TEST_F(Pacing, TheDisplaysRateIsItsRefreshElseSixty) {
  struct Case {
    int32_t refresh;
    DWORD second_of_frames;  // what 75 frames of 1 ms each take
  };
#if defined(__EMSCRIPTEN__)
  const Case cases[] = {{75, 75}, {0, 75}, {1, 75}};
#else
  const Case cases[] = {{75, 1000}, {0, 1250}, {1, 1250}};
#endif
  for (const Case &c : cases) {
    SCOPED_TRACE(c.refresh);
    headless_set_refresh_rate(c.refresh);
    ASSERT_EQ(screen_set_fps(SCREEN_FPS_DISPLAY), 1);
    open();
    const DWORD began = clock;
    frames(75, 1);
    EXPECT_EQ(clock - began, c.second_of_frames);
    screen_close();
  }
#if !defined(__EMSCRIPTEN__)
  // Asked again when set again: the window may be on another display by then.
  open();
  headless_set_refresh_rate(50);
  ASSERT_EQ(screen_set_fps(SCREEN_FPS_DISPLAY), 1);
  EXPECT_EQ(frames(2, 5), (std::vector<int>{15, 15}));
#endif
}

TEST_F(Pacing, SecondsCountFromTheOpenNeverBackAndStopAtTheClose) {
  EXPECT_EQ(screen_seconds(), 0.0);
  headless_set_tick_count(kStart + 700);
  open();
  EXPECT_EQ(screen_seconds(), 0.0);
  headless_set_tick_count(kStart + 700 + 1234);
  EXPECT_DOUBLE_EQ(screen_seconds(), 1.234);
  headless_set_tick_count(kStart);  // a counter that went back
  EXPECT_DOUBLE_EQ(screen_seconds(), 1.234);
  // Days on, still to the microsecond.
  headless_set_tick_count(kStart + 700 + 86400001);
  EXPECT_DOUBLE_EQ(screen_seconds(), 86400.001);
  screen_close();
  EXPECT_EQ(screen_seconds(), 0.0);
  open();
  EXPECT_EQ(screen_seconds(), 0.0);
}

// With the clock pinned the time counts frames, as the capture's does: a window then shows what
// a capture of the same program shows.
TEST_F(Pacing, APinnedClockCountsFrames) {
  setenv("TARNWEAVE_TICKS", "1000", 1);
  ASSERT_EQ(screen_set_fps(30), 1);
  open();
  frames(3, 50);
  EXPECT_DOUBLE_EQ(screen_seconds(), 0.1);
  screen_flip(nullptr);  // no frame: no time
  EXPECT_DOUBLE_EQ(screen_seconds(), 0.1);
  ASSERT_EQ(screen_set_fps(0), 1);  // 60 from here
  frames(6, 50);
  EXPECT_DOUBLE_EQ(screen_seconds(), 0.2);
  screen_close();
  unsetenv("TARNWEAVE_TICKS");
  // Anything but digits leaves the clock running.
  setenv("TARNWEAVE_TICKS", "12ms", 1);
  open();
  frames(3, 50);
  EXPECT_DOUBLE_EQ(screen_seconds(), 0.15);
  unsetenv("TARNWEAVE_TICKS");
}

}  // namespace
