#include "present/frame_clock.h"

#include "present/pacing.h"

namespace {
constexpr int32_t kDefaultRate = 60;
}

int32_t frame_clock_rate(int32_t fps) {
  return fps >= 1 && fps <= SCREEN_FPS_MAX ? fps : kDefaultRate;
}

void frame_clock_start(FrameClock &clock, uint64_t frame, int32_t fps) {
  const int32_t rate = frame_clock_rate(fps);
  clock = FrameClock{rate, frame, 0, 0.0};
  // The frames behind the start went at the same rate: frame n shows n / rate on every run.
  clock.rate_seconds = static_cast<double>(frame) / rate;
  clock.rate_frame = frame;
}

void frame_clock_set_fps(FrameClock &clock, int32_t fps) {
  const int32_t rate = frame_clock_rate(fps);
  if (rate == clock.rate) return;
  clock.rate_seconds = frame_clock_seconds(clock);
  clock.rate_frame = clock.frame;
  clock.rate = rate;
}

void frame_clock_step(FrameClock &clock) {
  ++clock.frame;
}

double frame_clock_seconds(const FrameClock &clock) {
  // From the whole count each time, so that no sum of rounded steps drifts.
  return clock.rate_seconds + static_cast<double>(clock.frame - clock.rate_frame) / clock.rate;
}

bool pacing_fps_valid(int32_t fps) {
  return fps == SCREEN_FPS_DISPLAY || (fps >= 0 && fps <= SCREEN_FPS_MAX);
}
