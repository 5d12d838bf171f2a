// The windowed presenter's path (convert, blit, show) on the in-memory desktop, beside SDL2's
// streaming-texture path on SDL's display-less driver, and a soak of 10,000 frames.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdio>

#include "bench/present/streaming.h"
#include "demo/scene.h"
#include "platform/headless/headless.h"
#include "present/presenter.h"

namespace {

constexpr int kSoakFrames = 10000;

bool open_presenter() {
  static bool opened = false;
  if (opened) return true;
  headless_reset();
  headless_set_screen_size(2048, 1536);  // room for the 2 x 2 window
  headless_set_logging(false);
  scene_init();
  scene_set_steps();
  scene_draw_frame();
  opened = screen_open(kDemoTitle, 640, 480) == 1;
  return opened;
}

void zoom(int factor) {
  headless_post(WM_SYSCOMMAND, factor == 2 ? 1026 : 1025, 0);
  screen_flip(framebuffer);
}

long peak_rss_kb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// First, while the process is still small: the peak resident size after frame 1 and after
// frame 10,000 must be the same, since nothing is allocated per frame.
void BM_WindowedSoak(benchmark::State &state) {
  if (!open_presenter()) return state.SkipWithError("screen_open failed");
  zoom(1);
  for (auto _ : state) {
    screen_flip(framebuffer);
    const long first = peak_rss_kb();
    for (int frame = 1; frame < kSoakFrames; ++frame)
      screen_flip(framebuffer);
    const long last = peak_rss_kb();
    state.counters["rss_after_first_kb"] = static_cast<double>(first);
    state.counters["rss_after_last_kb"] = static_cast<double>(last);
    state.counters["rss_growth_kb"] = static_cast<double>(last - first);
  }
  state.counters["fps"] = benchmark::Counter(kSoakFrames, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WindowedSoak)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WindowedHeadless(benchmark::State &state) {
  if (!open_presenter()) return state.SkipWithError("screen_open failed");
  zoom(static_cast<int>(state.range(0)));
  for (auto _ : state)
    screen_flip(framebuffer);
  state.counters["fps"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WindowedHeadless)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_SdlStreamingOffscreen(benchmark::State &state) {
  StreamingWindow stream{};
  if (!streaming_open(stream, static_cast<int>(state.range(0)))) {
    streaming_close(stream);
    return state.SkipWithError(SDL_GetError());
  }
  for (auto _ : state)
    streaming_show(stream, framebuffer);
  streaming_close(stream);
  state.counters["fps"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SdlStreamingOffscreen)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

int main(int argc, char **argv) {
  // SDL's own path here runs on its display-less driver with its software renderer.
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  screen_close();
  SDL_Quit();
  return 0;
}
