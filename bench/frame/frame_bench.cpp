// One whole frame of the scene against its floor: the clear and a frame's own 2816 lines drawn with
// the plain store, taken in turn from 360 recorded frames, so that the walk cannot learn one
// frame's lines; no sine calls, since the scene with its clock standing makes none.
// frame_ratios (beside this) gives the same ratios without this library, for every build.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "bench/frame/frame_lines.h"
#include "demo/main.h"
#include "demo/scene.h"
#include "draw/line.h"
#include "platform/headless/headless.h"

namespace {

alignas(64) Framebuffer floor_buffer;

void start_scene(DWORD ticks) {
  fpu_setup();
  headless_set_tick_count(ticks);
  scene_init();
  scene_set_steps();
}

const std::vector<std::vector<FrameLine>> &frames_lines() {
  static const std::vector<std::vector<FrameLine>> recorded = record_frames(123456789, 360);
  return recorded;
}

void BM_Frame(benchmark::State &state) {
  start_scene(123456789);
  for (auto _ : state) {
    scene_draw_frame();
    benchmark::DoNotOptimize(framebuffer[320 + 240 * kScreenWidth]);
  }
}

// The clock early in the system's uptime, moving a millisecond a frame: t changes with every
// tick, so the wobble is worked out again each frame, and the Z turns change wherever wobble_z
// moves (about every twentieth frame here), which the remembered sines of those turns miss.
void BM_FrameMovingClock(benchmark::State &state) {
  DWORD ticks = 1000;
  start_scene(ticks);
  for (auto _ : state) {
    headless_set_tick_count(++ticks);
    scene_draw_frame();
    benchmark::DoNotOptimize(framebuffer[320 + 240 * kScreenWidth]);
  }
}

#if defined(__SIZEOF_INT128__)
// The frame with the scene's arithmetic in software, as on machines without the x87.
void BM_FrameSoftExtended(benchmark::State &state) {
  start_scene(123456789);
  soft::scene_init();
  soft::scene_set_steps();
  for (auto _ : state) {
    soft::scene_draw_frame();
    benchmark::DoNotOptimize(soft::framebuffer[320 + 240 * kScreenWidth]);
  }
}
#endif

void BM_FrameFloor(benchmark::State &state) {
  const std::vector<std::vector<FrameLine>> &frames = frames_lines();
  size_t next = 0;
  for (auto _ : state) {
    draw_floor_frame(floor_buffer, frames[next]);
    next = (next + 1) % frames.size();
    benchmark::DoNotOptimize(floor_buffer[320 + 240 * kScreenWidth]);
  }
}

void BM_FloorClearOnly(benchmark::State &state) {
  for (auto _ : state) {
    buffer_clear(floor_buffer);
    benchmark::ClobberMemory();
  }
}

// The walks alone, over the frames' lines in turn.
template <void (*Draw)(Framebuffer &, int32_t, int32_t, int32_t, int32_t, uint32_t)>
void BM_LinesOnly(benchmark::State &state) {
  const std::vector<std::vector<FrameLine>> &frames = frames_lines();
  size_t next = 0;
  for (auto _ : state) {
    for (const FrameLine &l : frames[next])
      Draw(floor_buffer, l.x1, l.y1, l.x2, l.y2, l.colour);
    next = (next + 1) % frames.size();
    benchmark::ClobberMemory();
  }
}

double fastest(const std::vector<double> &runs) {
  return *std::min_element(runs.begin(), runs.end());
}

}  // namespace

// The machine is shared: compare the fastest of interleaved repetitions
// (--benchmark_repetitions=10 --benchmark_enable_random_interleaving=true).
BENCHMARK(BM_Frame)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", fastest);
BENCHMARK(BM_FrameMovingClock)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", fastest);
#if defined(__SIZEOF_INT128__)
BENCHMARK(BM_FrameSoftExtended)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", fastest);
#endif
BENCHMARK(BM_FrameFloor)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", fastest);
BENCHMARK(BM_FloorClearOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LinesOnly<draw_line>)->Name("BM_FloorLinesOnly")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LinesOnly<draw_line_add>)->Name("BM_AdditiveLinesOnly")->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
