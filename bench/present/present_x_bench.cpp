// The windowed presenter's path (convert, blit, show) in a real window through the SDL2
// driver, beside SDL2's streaming-texture path in a window of its own, on the same X display
// (run it on Xvfb: xvfb-run -s "-screen 0 1600x1200x24" present_x_bench).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

#include "bench/present/streaming.h"
#include "demo/scene.h"
#include "platform/sdl/sdl.h"
#include "present/presenter.h"

namespace {

bool open_presenter() {
  static bool tried = false, opened = false;
  if (tried) return opened;
  tried = true;
  scene_init();
  scene_set_steps();
  scene_draw_frame();
  opened = screen_open(kDemoTitle, 640, 480) == 1;
  return opened;
}

// The zoom command as the chooser sends it; a few frames let the resize arrive.
void zoom(int factor) {
  sdl_post(WM_SYSCOMMAND, factor == 2 ? 1026 : 1025, 0);
  for (int i = 0; i < 20; ++i) {
    screen_flip(framebuffer);
    SDL_Delay(5);
  }
}

void BM_WindowedX(benchmark::State &state) {
  if (!open_presenter()) return state.SkipWithError("screen_open failed (no display?)");
  zoom(static_cast<int>(state.range(0)));
  for (auto _ : state)
    screen_flip(framebuffer);
  state.counters["fps"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WindowedX)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_SdlStreamingX(benchmark::State &state) {
  StreamingWindow stream{};
  if (!streaming_open(stream, static_cast<int>(state.range(0)))) {
    streaming_close(stream);
    return state.SkipWithError(SDL_GetError());
  }
  for (auto _ : state)
    streaming_show(stream, framebuffer);
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(stream.renderer, &info);
  state.SetLabel(info.name);
  streaming_close(stream);
  state.counters["fps"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SdlStreamingX)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

int main(int argc, char **argv) {
  if (std::getenv("DISPLAY") == nullptr) {
    std::fputs("present_x_bench: needs an X display (for instance xvfb-run)\n", stderr);
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  screen_close();
  return 0;
}
