// demo_main's frame loop (draw, wait for the schedule, show) at 30, 60 and 144 frames a second
// and unpaced, in a real window through the SDL2 backend. Each case runs about three seconds and
// reports the frames a second reached, the share of a core the process took meanwhile, and the
// longest gap between two frames.

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>

#include "demo/main.h"
#include "demo/scene.h"
#include "pace/pace.h"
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

void BM_PacedLoop(benchmark::State &state) {
  if (!open_presenter()) return state.SkipWithError("screen_open failed (no display?)");
  const int32_t fps = static_cast<int32_t>(state.range(0));
  pace_start(fps);
  const double wall_start = seconds_now(), processor_start = processor_seconds();
  double last = wall_start, longest_gap = 0;
  int64_t frames = 0;
  for (auto _ : state) {
    scene_draw_frame();
    pace_wait();
    screen_flip(framebuffer);
    const double now = seconds_now();
    longest_gap = std::max(longest_gap, now - last);
    last = now;
    ++frames;
  }
  const double wall = seconds_now() - wall_start;
  state.counters["asked"] = fps;
  state.counters["reached"] = static_cast<double>(frames) / wall;
  state.counters["core_share"] = (processor_seconds() - processor_start) / wall;
  state.counters["longest_gap_ms"] = longest_gap * 1000;
}

// About three seconds each; unpaced, the frame count of a fast machine's three seconds.
BENCHMARK(BM_PacedLoop)->Arg(30)->Iterations(90)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PacedLoop)->Arg(60)->Iterations(180)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PacedLoop)->Arg(144)->Iterations(432)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PacedLoop)->Arg(0)->Iterations(3000)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
