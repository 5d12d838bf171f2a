// demo_main's frame loop (draw, show, the flip waiting for the schedule of screen_set_fps) at 30,
// 60 and 144 frames a second and unpaced, and an idle program's (a frame cleared and shown) at 60
// and at the display's rate, in a real window through the SDL2 driver. Each case runs about
// three seconds and reports the frames a second reached, the share of a core the process took
// meanwhile, and the longest gap between two frames.

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>

#include "demo/main.h"
#include "demo/scene.h"
#include "draw/framebuffer.h"
#include "present/pacing.h"
#include "present/presenter.h"

namespace {

double seconds_now() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

double processor_seconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

bool open_presenter() {
  static bool tried = false, opened = false;
  if (tried) return opened;
  tried = true;
  fpu_setup();
  opened = screen_open(kDemoTitle, kScreenWidth, kScreenHeight) == 1;
  scene_init();
  scene_set_steps();
  return opened;
}

// Frames shown at fps (SCREEN_FPS_DISPLAY too), each drawn by draw.
template <typename Draw>
void paced_loop(benchmark::State &state, int32_t fps, Draw draw) {
  if (!open_presenter()) return state.SkipWithError("screen_open failed (no display?)");
  screen_set_fps(fps);
  const double wall_start = seconds_now(), processor_start = processor_seconds();
  double last = wall_start, longest_gap = 0;
  int64_t frames = 0;
  for (auto _ : state) {
    draw();
    screen_flip(framebuffer);
    const double now = seconds_now();
    longest_gap = std::max(longest_gap, now - last);
    last = now;
    ++frames;
  }
  const double wall = seconds_now() - wall_start;
  screen_set_fps(0);
  state.counters["asked"] = fps;
  state.counters["reached"] = static_cast<double>(frames) / wall;
  state.counters["core_share"] = (processor_seconds() - processor_start) / wall;
  state.counters["longest_gap_ms"] = longest_gap * 1000;
}

void BM_PacedLoop(benchmark::State &state) {
  paced_loop(state, static_cast<int32_t>(state.range(0)), scene_draw_frame);
}

// A program with nothing to draw but the cleared frame: what pacing alone costs.
void BM_IdleProgram(benchmark::State &state) {
  paced_loop(state, static_cast<int32_t>(state.range(0)), [] { buffer_clear(framebuffer); });
}

// About three seconds each; unpaced, the frame count of a fast machine's three seconds.
BENCHMARK(BM_PacedLoop)->Arg(30)->Iterations(90)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PacedLoop)->Arg(60)->Iterations(180)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PacedLoop)->Arg(144)->Iterations(432)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PacedLoop)->Arg(0)->Iterations(3000)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IdleProgram)->Arg(60)->Iterations(300)->UseRealTime()->Unit(benchmark::kMillisecond);
// The display's own rate: Xvfb reports none, so 60 there.
BENCHMARK(BM_IdleProgram)
    ->Arg(SCREEN_FPS_DISPLAY)
    ->Iterations(300)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
