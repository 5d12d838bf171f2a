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
#include "present/convert_paths.h"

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
  const ConverterPaths *paths;
};

// pixman's codes name the value from the top bit down; on a little-endian machine r8g8b8
// lies in memory as B, G, R like our rgb24, and x8b8g8r8 is our 0x00BBGGRR.
const Format kFormats[] = {
    {"rgb32", convert_rgb32, 4, PIXMAN_x8r8g8b8, &kPathsRgb32},
    {"bgr32", convert_bgr32, 4, PIXMAN_x8b8g8r8, &kPathsBgr32},
    {"rgb24", convert_rgb24, 3, PIXMAN_r8g8b8, &kPathsRgb24},
    {"bgr24", convert_bgr24, 3, PIXMAN_b8g8r8, &kPathsBgr24},
    {"rgb565", convert_rgb565, 2, PIXMAN_r5g6b5, &kPathsRgb565},
    {"bgr565", convert_bgr565, 2, PIXMAN_b5g6r5, &kPathsBgr565},
    {"rgb555", convert_rgb555, 2, PIXMAN_x1r5g5b5, &kPathsRgb555},
    {"bgr555", convert_bgr555, 2, PIXMAN_x1b5g5r5, &kPathsBgr555},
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

void bench_converter(benchmark::State &state, const Format &f, RowConverter convert) {
  std::vector<uint8_t> surface(pitch(f) * kHeight);
  for (auto _ : state) {
    const uint32_t *source = frame().data();
    uint8_t *row = surface.data();
    for (int y = 0; y < kHeight; ++y, source += kWidth, row += pitch(f)) {
      convert(source, row, kWidth);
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

// Collects each benchmark's fastest repetition, the one least disturbed by whatever else the
// machine runs, so that the ratios can be printed after the run.
struct RatioReporter : benchmark::ConsoleReporter {
  std::map<std::string, double> seconds;
  void ReportRuns(const std::vector<Run> &runs) override {
    for (const Run &run : runs) {
      if (run.error_occurred) continue;
      if (run.run_type == Run::RT_Iteration || run.aggregate_name == "min") {
        const std::string name = run.run_name.function_name;
        const auto known = seconds.find(name);
        const double t = run.GetAdjustedRealTime();
        if (known == seconds.end() || t < known->second) seconds[name] = t;
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

double fastest(const std::vector<double> &times) {
  double best = times.empty() ? 0 : times[0];
  for (double t : times)
    best = t < best ? t : best;
  return best;
}

// Ten short repetitions each, reported as their summaries with the fastest among them; run with
// --benchmark_enable_random_interleaving=true so that a busy spell on the machine is spread
// over all the figures rather than spoiling one.
void configure(benchmark::internal::Benchmark *b) {
  b->Unit(benchmark::kMicrosecond)
      ->MinTime(0.05)
      ->Repetitions(10)
      ->ReportAggregatesOnly(true)
      ->ComputeStatistics("min", fastest);
}

}  // namespace

int main(int argc, char **argv) {
  configure(benchmark::RegisterBenchmark("memcpy", bench_memcpy));
  for (const Format &f : kFormats) {
    configure(benchmark::RegisterBenchmark((std::string("convert/") + f.name).c_str(),
                                           bench_converter, f, f.convert));
    // The paths a processor without AVX2 takes, for comparison, down to the one without SSE2.
    configure(benchmark::RegisterBenchmark((std::string("plain/") + f.name).c_str(),
                                           bench_converter, f, f.paths->plain));
    if (f.paths->mmx != nullptr && convert_mmx_usable()) {
      configure(benchmark::RegisterBenchmark((std::string("mmx/") + f.name).c_str(),
                                             bench_converter, f, f.paths->mmx));
    }
    if (f.paths->sse2 != nullptr && convert_sse2_usable()) {
      configure(benchmark::RegisterBenchmark((std::string("sse2/") + f.name).c_str(),
                                             bench_converter, f, f.paths->sse2));
    }
    if (f.paths->ssse3 != nullptr && convert_ssse3_usable()) {
      configure(benchmark::RegisterBenchmark((std::string("ssse3/") + f.name).c_str(),
                                             bench_converter, f, f.paths->ssse3));
    }
    configure(
        benchmark::RegisterBenchmark((std::string("pixman/") + f.name).c_str(), bench_pixman, f));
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
    const auto sse2 = reporter.seconds.find(std::string("sse2/") + f.name);
    const double sse2_us = sse2 == reporter.seconds.end() ? 0 : sse2->second;
    std::printf("%-8s %12.1f %12.1f %16.2f %16.2f %12.1f %13.2f\n", f.name, ours->second,
                theirs->second, ours->second / floor->second, ours->second / theirs->second,
                sse2_us, sse2_us / floor->second);
  }
  if (floor != reporter.seconds.end()) std::printf("memcpy   %12.1f\n", floor->second);
}
