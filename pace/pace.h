#pragma once

#include <cstdint>

// Frame pacing: at most fps frames a second, on a schedule of its own. Deadline k lies k / fps
// seconds after the schedule's start, worked out from k each time, so rounding never adds up to
// a drift. A frame that is ready before its deadline waits for it; a frame that is late is shown
// at once and the schedule starts again from it, so that no burst of frames makes up for the lost
// time. With fps 0 nothing waits: the demo runs as fast as the machine allows.
struct FramePace {
  int32_t fps;
  int64_t frequency;  // counter ticks a second
  int64_t start;      // the counter where the schedule began
  int64_t frame;      // frames shown since then
};

extern FramePace frame_pace;

void pace_start(int32_t fps);
// Waits, if need be, until the next frame's deadline.
void pace_wait();
