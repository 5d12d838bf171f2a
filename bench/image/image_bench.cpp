// The image library on a demo-sized picture, 640 x 480: saving it (into memory's file system
// cache, through the temporary file and the rename) and loading it back, for a flat picture with
// lines, as the demo's frames are, and for noise, which nothing compresses.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "image/image.h"

namespace {

constexpr int32_t kWidth = 640, kHeight = 480;

std::vector<uint32_t> picture(bool noise) {
  std::vector<uint32_t> pixels(size_t{kWidth} * kHeight, 0);
  uint32_t state = 1;
  for (size_t i = 0; i < pixels.size(); ++i) {
    state = state * 1664525u + 1013904223u;
    if (noise) pixels[i] = state >> 8;
  }
  if (!noise) {
    for (int32_t n = 0; n < 200; ++n)
      for (int32_t x = 0; x < kWidth; ++x)
        pixels[size_t((x * (n + 1) / 7 + n * 13) % kHeight) * kWidth + x] =
            (0x40F020u * uint32_t(n + 1)) & 0xFFFFFF;
  }
  return pixels;
}

std::string file_name(bool noise) {
  return (std::filesystem::temp_directory_path() /
          (noise ? "tw-bench-noise.png" : "tw-bench-lines.png"))
      .string();
}

void Save(benchmark::State &state) {
  const bool noise = state.range(0) != 0;
  const std::vector<uint32_t> pixels = picture(noise);
  const std::string name = file_name(noise);
  for (auto _ : state) {
    if (image_save_png_pixels(name.c_str(), pixels.data(), kWidth, kHeight, kWidth) != IMAGE_OK)
      state.SkipWithError("save failed");
  }
  state.counters["bytes"] = double(std::filesystem::file_size(name));
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

void Load(benchmark::State &state) {
  const bool noise = state.range(0) != 0;
  const std::vector<uint32_t> pixels = picture(noise);
  const std::string name = file_name(noise);
  image_save_png_pixels(name.c_str(), pixels.data(), kWidth, kHeight, kWidth);
  std::vector<uint32_t> read(pixels.size());
  for (auto _ : state) {
    int32_t w = 0, h = 0;
    if (image_load_png(name.c_str(), read.data(), read.size(), &w, &h) != IMAGE_OK ||
        read != pixels)
      state.SkipWithError("load failed");
  }
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
  std::remove(name.c_str());
}

BENCHMARK(Save)->Arg(0)->Arg(1)->ArgName("noise")->Unit(benchmark::kMillisecond);
BENCHMARK(Load)->Arg(0)->Arg(1)->ArgName("noise")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
