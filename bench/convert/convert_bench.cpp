// One 640 x 480 frame through each row converter, through pixman into the same format, and
// memcpy of the frame as the floor. Prints the ratios at the end.

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "present/convert.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr size_t kFrameBytes = size_t{kWidth} * kHeight * 4;
constexpr size_t kPitchSlack = 64;  // a surface pitch larger than the row, as displays give

struct Format {
  const char *name;
  RowConverter convert;
  size_t bytes;
  pixman_format_code_t pixman;
};

// pixman's codes name the value from the top bit down; on a little-endian machine r8g8b8
// lies in memory as B, G, R like our rgb24, and x8b8g8r8 is our 0x00BBGGRR.
const Format kFormats[] = {
    {"rgb32", convert_rgb32, 4, PIXMAN_x8r8g8b8},   {"bgr32", convert_bgr32, 4, PIXMAN_x8b8g8r8},
    {"rgb24", convert_rgb24, 3, PIXMAN_r8g8b8},     {"bgr24", convert_bgr24, 3, PIXMAN_b8g8r8},
    {"rgb565", convert_rgb565, 2, PIXMAN_r5g6b5},   {"bgr565", convert_bgr565, 2, PIXMAN_b5g6r5},
    {"rgb555", convert_rgb555, 2, PIXMAN_x1r5g5b5}, {"bgr555", convert_bgr555, 2, PIXMAN_x1b5g5r5},
};

std::vector<uint32_t> &frame() {
  static std::vector<uint32_t> pixels = [] {
    std::vector<uint32_t> p(size_t{kWidth} * kHeight);
    std::mt19937 random(7);
    for (uint32_t &v : p)
      v = static_cast<uint32_t>(random()) & 0x00FFFFFF;
    return p;
  }();
  return pixels;
}

size_t pitch(const Format &f) {
  return kWidth * f.bytes + kPitchSlack;
}

void bench_memcpy(benchmark::State &state) {
  std::vector<uint8_t> destination(kFrameBytes);
  for (auto _ : state) {
    std::memcpy(destination.data(), frame().data(), kFrameBytes);
    benchmark::DoNotOptimize(destination.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFrameBytes));
}

void bench_converter(benchmark::State &state, const Format &f) {
  std::vector<uint8_t> surface(pitch(f) * kHeight);
  for (auto _ : state) {
    const uint32_t *source = frame().data();
    uint8_t *row = surface.data();
    for (int y = 0; y < kHeight; ++y, source += kWidth, row += pitch(f)) {
      f.convert(source, row, kWidth);
    }
    benchmark::DoNotOptimize(surface.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFrameBytes));
}

void bench_pixman(benchmark::State &state, const Format &f) {
  std::vector<uint8_t> surface(pitch(f) * kHeight);
  pixman_image_t *source =
      pixman_image_create_bits(PIXMAN_x8r8g8b8, kWidth, kHeight, frame().data(), kWidth * 4);
  pixman_image_t *destination = pixman_image_create_bits(
      f.pixman, kWidth, kHeight, reinterpret_cast<uint32_t *>(surface.data()),
      static_cast<int>(pitch(f)));
  for (auto _ : state) {
    pixman_image_composite32(PIXMAN_OP_SRC, source, nullptr, destination, 0, 0, 0, 0, 0, 0, kWidth,
                             kHeight);
    benchmark::DoNotOptimize(surface.data());
    benchmark::ClobberMemory();
  }
  pixman_image_unref(destination);
  pixman_image_unref(source);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFrameBytes));
}

// Collects each benchmark's time per frame so that the ratios can be printed after the run.
struct RatioReporter : benchmark::ConsoleReporter {
  std::map<std::string, double> seconds;
  void ReportRuns(const std::vector<Run> &runs) override {
    for (const Run &run : runs) {
      if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
        seconds[run.benchmark_name()] = run.GetAdjustedRealTime();
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

int main(int argc, char **argv) {
  benchmark::RegisterBenchmark("memcpy", bench_memcpy)->Unit(benchmark::kMicrosecond);
  for (const Format &f : kFormats) {
    benchmark::RegisterBenchmark((std::string("convert/") + f.name).c_str(), bench_converter, f)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark((std::string("pixman/") + f.name).c_str(), bench_pixman, f)
        ->Unit(benchmark::kMicrosecond);
  }
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  const auto floor = reporter.seconds.find("memcpy");
  std::printf("\n%-8s %12s %12s %16s %16s\n", "format", "convert us", "pixman us", "convert/memcpy",
              "convert/pixman");
  for (const Format &f : kFormats) {
    const auto ours = reporter.seconds.find(std::string("convert/") + f.name);
    const auto theirs = reporter.seconds.find(std::string("pixman/") + f.name);
    if (ours == reporter.seconds.end() || theirs == reporter.seconds.end() ||
        floor == reporter.seconds.end()) {
      continue;
    }
    std::printf("%-8s %12.1f %12.1f %16.2f %16.2f\n", f.name, ours->second, theirs->second,
                ours->second / floor->second, ours->second / theirs->second);
  }
  if (floor != reporter.seconds.end()) std::printf("memcpy   %12.1f\n", floor->second);
}
