// Frame pacing on the pinned clock: each frame's sleep is read from the call log, and the clock
// is moved on by it, as a real sleep would.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "pace/pace.h"
#include "platform/headless/headless.h"
#include "tests/support/headless_log.h"

namespace {

struct FrameRun {
  std::vector<int> sleeps;  // per frame; 0 where it did not sleep
  DWORD clock;              // where the clock stands after the last frame
};

// Frames that cost cost_ms each to draw (late_ms for the frame numbered late_frame).
FrameRun run_frames(DWORD start, int frames, int cost_ms, int late_frame = -1, int late_ms = 0) {
  FrameRun run{{}, start};
  for (int frame = 0; frame < frames; ++frame) {
    run.clock += static_cast<DWORD>(frame == late_frame ? late_ms : cost_ms);
    headless_set_tick_count(run.clock);
    headless_clear_log();
    pace_wait();
    int slept = 0;
    for (const std::string &line : log_lines()) {
      EXPECT_EQ(std::sscanf(line.c_str(), "Sleep(%d)", &slept), 1) << line;
    }
    run.sleeps.push_back(slept);
    run.clock += static_cast<DWORD>(slept);
  }
  return run;
}

class Pace : public testing::Test {
 protected:
  void SetUp() override {
    headless_reset();
    headless_set_tick_count(5000);
  }
};

TEST_F(Pace, UnpacedNeverWaits) {
  headless_clear_log();
  pace_start(0);
  const FrameRun run = run_frames(5000, 10, 0);
  EXPECT_EQ(run.clock, 5000u);
  EXPECT_EQ(count_logged("timeBeginPeriod"), 0);
}

// Ten seconds of frames land on the schedule: each frame sleeps up to its own deadline, rounded
// up to the millisecond, and the roundings never add up.
TEST_F(Pace, TenSecondsOfFramesEndOnTheScheduleWhateverTheRate) {
  for (const int fps : {30, 60, 144}) {
    SCOPED_TRACE(fps);
    headless_set_tick_count(5000);
    headless_clear_log();
    pace_start(fps);
    EXPECT_EQ(count_logged("timeBeginPeriod(1)"), 1);
    const FrameRun run = run_frames(5000, 10 * fps, 2);
    // Frame k is shown at the first millisecond at or after k / fps seconds.
    EXPECT_EQ(run.clock, 15000u);
    for (size_t k = 0; k < run.sleeps.size(); ++k) {
      const int period_ms = 1000 / fps;
      ASSERT_GE(run.sleeps[k], period_ms - 2 - 1) << "frame " << k;
      ASSERT_LE(run.sleeps[k], period_ms - 2 + 2) << "frame " << k;
    }
  }
}

// A late frame is shown at once, and the next one waits a whole period from it: no burst makes
// up for the time lost.
TEST_F(Pace, ALateFrameRestartsTheScheduleFromItself) {
  pace_start(50);  // 20 ms a frame
  const FrameRun run = run_frames(5000, 6, 5, 3, 70);
  EXPECT_EQ(run.sleeps, (std::vector<int>{15, 15, 15, 0, 15, 15}));
}

TEST_F(Pace, ACounterThatIsNotThereLeavesTheDemoUnpaced) {
  pace_start(-5);
  EXPECT_EQ(run_frames(5000, 3, 1).clock, 5003u);
}

}  // namespace
