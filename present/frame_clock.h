#pragma once

// A clock that counts frames rather than reading a counter: the time n frames at a rate have
// taken. The capture presenter's clock, and every presenter's while the clock is pinned, so that
// what a program draws from the time is the same on every run. No platform in it.

#include <cstdint>

struct FrameClock {
  int32_t rate;         // frames a second, at least 1
  uint64_t frame;       // frames counted so far
  uint64_t rate_frame;  // the count when the rate was set
  double rate_seconds;  // the time then
};

// The rate a frame clock counts at for screen_set_fps's setting: 60 when that is 0 or the
// display's.
int32_t frame_clock_rate(int32_t fps);
// Starts at frame (frames already behind it, as a capture that starts later counts them).
void frame_clock_start(FrameClock &clock, uint64_t frame, int32_t fps);
void frame_clock_set_fps(FrameClock &clock, int32_t fps);
void frame_clock_step(FrameClock &clock);
double frame_clock_seconds(const FrameClock &clock);

// Whether screen_set_fps takes the setting.
bool pacing_fps_valid(int32_t fps);
