// The cost of one correctly rounded sine or cosine beside the C library's, at arguments like the
// scene's turns (floats within 10 of 0) and like its wobble (doubles below 52).

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "exact/trig.h"
#include "exact/trig_detail.h"

namespace {

std::vector<double> turns() {
  std::mt19937 random(1);
  std::uniform_real_distribution<float> turn(-10.0f, 10.0f);
  std::vector<double> arguments(4096);
  for (double &x : arguments)
    x = turn(random);
  return arguments;
}

std::vector<double> wobbles() {
  std::mt19937_64 random(2);
  std::uniform_real_distribution<double> t(0.0, 51.54);
  std::vector<double> arguments(4096);
  for (double &x : arguments)
    x = t(random);
  return arguments;
}

template <double (*Function)(double)>
void run(benchmark::State &state, const std::vector<double> &arguments) {
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(Function(arguments[i]));
    i = (i + 1) % arguments.size();
  }
}

double library_sin(double x) {
  return std::sin(x);
}
double library_cos(double x) {
  return std::cos(x);
}
double wide_sin(double x) {
  return trig_try(x, false, kWideLimbs).value;
}

void BM_ExactSinTurns(benchmark::State &s) {
  run<exact_sin>(s, turns());
}
void BM_ExactCosTurns(benchmark::State &s) {
  run<exact_cos>(s, turns());
}
void BM_LibrarySinTurns(benchmark::State &s) {
  run<library_sin>(s, turns());
}
void BM_LibraryCosTurns(benchmark::State &s) {
  run<library_cos>(s, turns());
}
void BM_ExactSinWobble(benchmark::State &s) {
  run<exact_sin>(s, wobbles());
}
void BM_LibrarySinWobble(benchmark::State &s) {
  run<library_sin>(s, wobbles());
}
// The 256-bit path alone, which the fast one hands over to about once in 2^60.
void BM_WideSinTurns(benchmark::State &s) {
  run<wide_sin>(s, turns());
}

}  // namespace

BENCHMARK(BM_ExactSinTurns);
BENCHMARK(BM_ExactCosTurns);
BENCHMARK(BM_LibrarySinTurns);
BENCHMARK(BM_LibraryCosTurns);
BENCHMARK(BM_ExactSinWobble);
BENCHMARK(BM_LibrarySinWobble);
BENCHMARK(BM_WideSinTurns);
BENCHMARK_MAIN();
