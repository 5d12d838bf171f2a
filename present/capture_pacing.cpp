// Pacing and time in the capture presenter: nothing waits, for a capture is written as fast as
// it goes, and the time counts the frames at the rate asked, so that every run of a capture,
// and a capture of frames A to B, shows each frame at the same time.

#include "present/capture_pacing.h"

#include "present/frame_clock.h"
#include "present/pacing.h"

namespace {

struct CapturePacing {
  int32_t fps;
  bool open;
  FrameClock frames;
};

CapturePacing pacing;

}  // namespace

int32_t screen_set_fps(int32_t fps) {
  if (!pacing_fps_valid(fps)) return 0;
  pacing.fps = fps;
  if (pacing.open) frame_clock_set_fps(pacing.frames, fps);
  return 1;
}

double screen_seconds() {
  return pacing.open ? frame_clock_seconds(pacing.frames) : 0;
}

void capture_pacing_open(uint32_t frames_before) {
  frame_clock_start(pacing.frames, frames_before, pacing.fps);
  pacing.open = true;
}

void capture_pacing_frame() {
  if (pacing.open) frame_clock_step(pacing.frames);
}

void capture_pacing_closed() {
  pacing.open = false;
}
