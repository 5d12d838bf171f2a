// Whole-frame drawing routines beside their floors: fill_box over the screen and buffer_clear
// against memset of the frame, buffer_copy against memcpy, and one buffer_blur pass per frame;
// and the screen filled with text, 48 lines of 106 characters.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

#include "draw/framebuffer.h"
#include "draw/pixel.h"
#include "draw/span.h"
#include "draw/text.h"

namespace {

// Wraps the frame because std::make_unique rejects an array type of fixed length; as a member it
// can live on the heap, and sizeof still gives the whole frame.
struct Screen {
  Framebuffer pixels;
};

// Each call restarts from seed 1, so every screen holds the same noise, and its memory has been
// written once before any timing starts.
std::unique_ptr<Screen> make_screen() {
  auto screen = std::make_unique<Screen>();
  uint32_t seed = 1;
  for (uint32_t &pixel : screen->pixels) {
    // Unsigned arithmetic wraps at 32 bits. From seed 1 the first step gives 1015568748, stored
    // below as 0x003C8859.
    seed = seed * 1664525u + 1013904223u;
    // The shift drops the generator's low bits, which repeat soonest, and leaves the top byte
    // zero.
    pixel = seed >> 8;
  }
  return screen;
}

// Call after the timing loop, once the iteration count is final. It credits a full frame per
// iteration, even to the fill that leaves out a column, and counts a copy's bytes once.
void frame_bytes(benchmark::State &state) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * sizeof(Framebuffer));
}

void BM_memset_frame(benchmark::State &state) {
  auto screen = make_screen();
  for (auto _ : state) {
    std::memset(screen->pixels, 0x12, sizeof screen->pixels);
    benchmark::ClobberMemory();
  }
  frame_bytes(state);
}

void BM_fill_box_screen(benchmark::State &state) {
  auto screen = make_screen();
  for (auto _ : state) {
    // Both corners are inclusive. The colour's bytes differ, so unlike the floor's 0x12 it can't
    // be written as one repeated byte.
    fill_box(screen->pixels, 0, 0, kScreenWidth - 1, kScreenHeight - 1, 0x00123456u);
    benchmark::ClobberMemory();
  }
  frame_bytes(state);
}

// One column short of the width: row by row, not the single run of full-width rows.
void BM_fill_box_rows(benchmark::State &state) {
  auto screen = make_screen();
  for (auto _ : state) {
    fill_box(screen->pixels, 0, 0, kScreenWidth - 2, kScreenHeight - 1, 0x00123456u);
    benchmark::ClobberMemory();
  }
  frame_bytes(state);
}

void BM_buffer_clear(benchmark::State &state) {
  auto screen = make_screen();
  for (auto _ : state) {
    buffer_clear(screen->pixels);
    benchmark::ClobberMemory();
  }
  frame_bytes(state);
}

void BM_memcpy_frame(benchmark::State &state) {
  auto source = make_screen();
  auto destination = make_screen();
  for (auto _ : state) {
    std::memcpy(destination->pixels, source->pixels, sizeof source->pixels);
    benchmark::ClobberMemory();
  }
  frame_bytes(state);
}

void BM_buffer_copy(benchmark::State &state) {
  auto source = make_screen();
  auto destination = make_screen();
  for (auto _ : state) {
    buffer_copy(destination->pixels, source->pixels);
    benchmark::ClobberMemory();
  }
  frame_bytes(state);
}

void BM_buffer_blur(benchmark::State &state) {
  auto screen = make_screen();
  for (auto _ : state) {
    // Nothing refills the screen between iterations, so each pass starts from what the earlier
    // ones left; only the first sees the raw noise.
    buffer_blur(screen->pixels);
    benchmark::ClobberMemory();
  }
  frame_bytes(state);
}

void BM_draw_text_screen(benchmark::State &state) {
  auto screen = make_screen();
  char line[kScreenWidth / TEXT_CELL_WIDTH + 1];
  constexpr int32_t kColumns = sizeof line - 1;
  // Cycles through the 95 printable ASCII characters: column 94 gets '~', column 95 starts again
  // at the space, and column 105 ends on '*'.
  for (int32_t i = 0; i < kColumns; ++i)
    line[i] = static_cast<char>(' ' + i % 95);
  line[kColumns] = '\0';
  constexpr int32_t kLines = kScreenHeight / TEXT_CELL_HEIGHT;
  for (auto _ : state) {
    for (int32_t y = 0; y < kLines; ++y)
      draw_text(screen->pixels, 0, y * TEXT_CELL_HEIGHT, line, 0x00FFFFFFu);
    benchmark::ClobberMemory();
  }
  // Items are characters, spaces included: 48 x 106 = 5088 per iteration.
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kLines * kColumns);
}

}  // namespace

BENCHMARK(BM_memset_frame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_fill_box_screen)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_fill_box_rows)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_buffer_clear)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_memcpy_frame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_buffer_copy)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_buffer_blur)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_draw_text_screen)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
