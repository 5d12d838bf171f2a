// One whole frame of the scene against its floor: the clear, the same 2816 lines drawn with the
// plain store, and the frame's 5280 sine and cosine calls (15 per copy).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "demo/main.h"
#include "demo/scene.h"
#include "draw/line.h"
#include "platform/headless/headless.h"

// The same scene computed with the software extended type (frame_soft.cpp), where the compiler
// has the 128-bit integers it needs: 32-bit x86 has only the x87.
#if defined(__SIZEOF_INT128__)
namespace soft {
extern Framebuffer framebuffer;
void scene_init();
void scene_set_steps();
void scene_draw_frame();
}  // namespace soft
#endif

namespace {

struct Line {
  int32_t x1, y1, x2, y2;
  uint32_t colour;
};

alignas(64) Framebuffer floor_buffer;

void start_scene(DWORD ticks) {
  fpu_setup();
  headless_set_tick_count(ticks);
  scene_init();
  scene_set_steps();
}

// The lines of frame 1, read back from the corners after each copy.
std::vector<Line> record_frame_lines() {
  start_scene(123456789);
  std::vector<Line> lines;
  angle_x = angle_y = angle_z = 1;
  scale = 0.0f;
  for (int copy = 0; copy < kGrowingCopies + kShrinkingCopies; ++copy) {
    scale = copy < kGrowingCopies ? scale + scale_step : scale - scale_step;
    scene_draw_copy();
    for (int corner = 0; corner < 4; ++corner) {
      for (int quad = 0; quad < 2; ++quad) {
        const Vertex &from = vertices[corner][quad];
        const Vertex &to = vertices[(corner + 1) % 4][quad];
        lines.push_back({from.sx, from.sy, to.sx, to.sy, from.color});
      }
    }
  }
  return lines;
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
  const std::vector<Line> lines = record_frame_lines();
  double argument = 0.25;
  for (auto _ : state) {
    buffer_clear(floor_buffer);
    for (const Line &l : lines)
      draw_line(floor_buffer, l.x1, l.y1, l.x2, l.y2, l.colour);
    double sum = 0.0;
    for (int i = 0; i < 5280 / 2; ++i) {
      sum += std::sin(argument) + std::cos(argument);
      argument += 0.001;
    }
    benchmark::DoNotOptimize(sum);
    benchmark::DoNotOptimize(floor_buffer[320 + 240 * kScreenWidth]);
  }
}

void BM_FloorClearOnly(benchmark::State &state) {
  for (auto _ : state) {
    buffer_clear(floor_buffer);
    benchmark::ClobberMemory();
  }
}

void BM_FloorLinesOnly(benchmark::State &state) {
  const std::vector<Line> lines = record_frame_lines();
  for (auto _ : state) {
    for (const Line &l : lines)
      draw_line(floor_buffer, l.x1, l.y1, l.x2, l.y2, l.colour);
    benchmark::ClobberMemory();
  }
}

void BM_AdditiveLinesOnly(benchmark::State &state) {
  const std::vector<Line> lines = record_frame_lines();
  for (auto _ : state) {
    for (const Line &l : lines)
      draw_line_add(floor_buffer, l.x1, l.y1, l.x2, l.y2, l.colour);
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
BENCHMARK(BM_FloorLinesOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AdditiveLinesOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
