#include "pace/pace.h"

#include "platform/win32.h"

FramePace frame_pace;

namespace {

int64_t counter_now() {
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return now.QuadPart;
}

int64_t deadline(const FramePace &pace, int64_t frame) {
  return pace.start + frame * pace.frequency / pace.fps;
}

}  // namespace

void pace_start(int32_t fps) {
  frame_pace = FramePace{};
  if (fps <= 0) return;
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  if (frequency.QuadPart <= 0) return;
  // Sleeps of a millisecond, where the system's default tick would round them up to 15 or 16.
  timeBeginPeriod(1);
  frame_pace = FramePace{fps, frequency.QuadPart, counter_now(), 0};
}

void pace_wait() {
  FramePace &pace = frame_pace;
  if (pace.fps <= 0) return;
  const int64_t now = counter_now();
  const int64_t due = deadline(pace, pace.frame + 1);
  if (now >= due) {
    // Late: this frame goes at once and the schedule starts again from it.
    pace.start = now;
    pace.frame = 0;
    return;
  }
  // Rounded up: a frame is never shown before its deadline, at most a millisecond after it.
  const int64_t wait_ms = ((due - now) * 1000 + pace.frequency - 1) / pace.frequency;
  Sleep(static_cast<DWORD>(wait_ms));
  // A whole second of frames spans exactly frequency ticks: move the start on, keeping the
  // numbers small however long the demo runs.
  if (++pace.frame == pace.fps) {
    pace.start += pace.frequency;
    pace.frame = 0;
  }
}
