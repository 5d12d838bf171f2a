// Whether the wobble's rounding of its bracketed partial sums to doubles shows: over every
// clock value t that the 2^32 tick counts give, the wobble as the scene forms it and with the
// partial sums left at extended precision. A survey, not a test: a few minutes on four threads.
//   wobble_survey [threads]

#include <atomic>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "exact/bit_cast.h"
#include "exact/real.h"
#include "exact/trig.h"

namespace {

struct Wobble {
  int32_t x, y;
  float z;
};

float wobble_time(uint32_t ticks) {
  return to_float(static_cast<Real>(ticks) / 1000.0 * Real{1.2e-05});
}

Wobble wobble(float time, bool round_sums) {
  const Real t = time;
  const double cos_t = exact_cos(to_double(t)), sin_t = exact_sin(to_double(t));
  Real sum_x = Real{cos_t} + exact_sin(to_double(Real{0.5} * t));
  Real sum_y = Real{exact_sin(to_double(Real{0.3} * t))} + exact_sin(to_double(Real{0.2} * t));
  Real sum_z = Real{sin_t} + cos_t;
  if (round_sums) {
    sum_x = to_double(sum_x);
    sum_y = to_double(sum_y);
    sum_z = to_double(sum_z);
  }
  return {nearest(sum_x + exact_cos(to_double(Real{0.03} * t))),
          nearest(sum_y + exact_cos(to_double(Real{0.02} * t))), to_float(sum_z + cos_t)};
}

}  // namespace

int main(int argc, char **argv) {
  const int threads = argc > 1 ? std::atoi(argv[1]) : 4;
  std::atomic<uint64_t> values{0}, differing{0};
  std::vector<std::thread> workers;
  for (int k = 0; k < threads; ++k) {
    workers.emplace_back([&, k] {
      const uint64_t first = (uint64_t{1} << 32) * k / threads;
      const uint64_t end = (uint64_t{1} << 32) * (k + 1) / threads;
      float previous = first == 0 ? -1.0f : wobble_time(static_cast<uint32_t>(first - 1));
      uint64_t seen = 0;
      for (uint64_t ticks = first; ticks < end; ++ticks) {
        const float t = wobble_time(static_cast<uint32_t>(ticks));
        if (tw::bit_cast<uint32_t>(t) == tw::bit_cast<uint32_t>(previous)) continue;
        previous = t;
        ++seen;
        const Wobble a = wobble(t, true), b = wobble(t, false);
        if (a.x != b.x || a.y != b.y ||
            tw::bit_cast<uint32_t>(a.z) != tw::bit_cast<uint32_t>(b.z)) {
          ++differing;
          std::printf("ticks %" PRIu64 " (t %.9g): %d %d %a against %d %d %a\n", ticks, t, a.x, a.y,
                      static_cast<double>(a.z), b.x, b.y, static_cast<double>(b.z));
        }
      }
      values += seen;
    });
  }
  for (std::thread &worker : workers)
    worker.join();
  std::printf("%" PRIu64 " clock values, %" PRIu64 " with a wobble that the rounding changes\n",
              values.load(), differing.load());
}
