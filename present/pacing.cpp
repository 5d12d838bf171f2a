// Pacing and time in the windowed and fullscreen presenters: the demo's schedule (pace/) on the
// platform's high-resolution counter, waited for at the start of each screen_flip.

#include "present/pacing.h"

#include <cstdlib>

#include "pace/pace.h"
#include "present/decimal.h"
#include "present/frame_clock.h"
#include "present/pacing_state.h"

namespace {

struct Pacing {
  int32_t fps;  // the setting
  bool open;
  HWND window;
  int64_t frequency;  // counter ticks a second
  int64_t opened;     // the counter at the open
  int64_t latest;     // the latest reading, which the time never goes back behind
  bool pinned;        // TARNWEAVE_TICKS: the time counts frames, as the capture's does
  FrameClock frames;
};

Pacing pacing;

int64_t counter_now() {
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return now.QuadPart;
}

// The rate SCREEN_FPS_DISPLAY asks for: the display's own refresh, where the platform knows it.
int32_t display_rate([[maybe_unused]] HWND window) {
#if defined(__EMSCRIPTEN__)
  // The page's every flip already waits for the browser's next frame callback, which comes at
  // the display's own rate: a schedule of ours on top (0: none) would only miss some of them.
  return 0;
#else
  constexpr int32_t kUnknownDisplayRate = 60;
  const HDC context = GetDC(window);
  if (context == nullptr) return kUnknownDisplayRate;
  const int hertz = GetDeviceCaps(context, VREFRESH);
  ReleaseDC(window, context);
  // 0 and 1 are Windows' "the hardware's default".
  return hertz > 1 && hertz <= SCREEN_FPS_MAX ? hertz : kUnknownDisplayRate;
#endif
}

// The schedule for the setting, from now; one of the rate already kept goes on as it was, so
// that a program may repeat its setting every frame.
void schedule() {
  const int32_t rate = pacing.fps == SCREEN_FPS_DISPLAY ? display_rate(pacing.window) : pacing.fps;
  if (rate != frame_pace.fps) pace_start(rate);
}

// The same digits TARNWEAVE_TICKS pins the demo's clock with; anything else leaves it running.
bool clock_pinned() {
  const char *ticks = std::getenv("TARNWEAVE_TICKS");
  uint32_t ignored = 0;
  return ticks != nullptr && decimal_parse(ticks, UINT32_MAX, ignored);
}

}  // namespace

int32_t screen_set_fps(int32_t fps) {
  if (!pacing_fps_valid(fps)) return 0;
  pacing.fps = fps;
  if (pacing.open) {
    schedule();
    frame_clock_set_fps(pacing.frames, fps);
  }
  return 1;
}

double screen_seconds() {
  if (!pacing.open) return 0;
  if (pacing.pinned) return frame_clock_seconds(pacing.frames);
  const int64_t now = counter_now();
  if (now > pacing.latest) pacing.latest = now;
  // Whole seconds and the rest apart: exact to the counter's tick however long the run.
  const int64_t elapsed = pacing.latest - pacing.opened;
  return static_cast<double>(elapsed / pacing.frequency) +
         static_cast<double>(elapsed % pacing.frequency) / static_cast<double>(pacing.frequency);
}

void pacing_open(HWND window) {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  pacing.window = window;
  pacing.frequency = frequency.QuadPart > 0 ? frequency.QuadPart : 1;
  pacing.opened = pacing.latest = counter_now();
  pacing.pinned = clock_pinned();
  frame_clock_start(pacing.frames, 0, pacing.fps);
  pacing.open = true;
  pace_start(0);
  schedule();
}

void pacing_flip(const uint32_t *pixels) {
  if (!pacing.open) return;
  pace_wait();
  if (pixels != nullptr) frame_clock_step(pacing.frames);
}

void pacing_closed() {
  if (!pacing.open) return;
  pacing.open = false;
  pacing.window = nullptr;
  pace_start(0);
}
