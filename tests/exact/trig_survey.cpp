// How the C library's sine and cosine compare with the correctly rounded ones at the scene's
// arguments: every clock value t the wobble can reach (all 2^32 tick counts), with its seven
// calls, and the floats the turns can take. Where they differ, MPFR says which is right, and the
// scene's stored values are worked out with both. A survey, not a test: it takes a while.
//   trig_survey [threads]

#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include "demo/main.h"
#include "exact/bit_cast.h"
#include "exact/trig.h"
#include "tests/exact/reference.h"

namespace {

// Distance in units in the last place between two finite doubles of the same sign.
int64_t ulps_apart(double a, double b) {
  const int64_t d = static_cast<int64_t>(tw::bit_cast<uint64_t>(a) - tw::bit_cast<uint64_t>(b));
  return d < 0 ? -d : d;
}

double library(double x, bool cosine) {
  return to_double(cosine ? std::cos(x) : std::sin(x));
}
double exact(double x, bool cosine) {
  return cosine ? exact_cos(x) : exact_sin(x);
}

struct Tally {
  uint64_t values = 0, calls = 0, differing[2] = {0, 0}, exact_wrong = 0, library_wrong = 0;
  int64_t worst_ulps = 0;
  uint64_t float_differing = 0, wobble_differing = 0;
  void add(const Tally &o) {
    values += o.values;
    calls += o.calls;
    differing[0] += o.differing[0];
    differing[1] += o.differing[1];
    exact_wrong += o.exact_wrong;
    library_wrong += o.library_wrong;
    worst_ulps = worst_ulps > o.worst_ulps ? worst_ulps : o.worst_ulps;
    float_differing += o.float_differing;
    wobble_differing += o.wobble_differing;
  }
};

std::mutex print_lock;

// One call: counts a difference, checks both against MPFR, returns whether they differ.
bool compare(Tally &tally, double x, bool cosine) {
  ++tally.calls;
  const double a = library(x, cosine), b = exact(x, cosine);
  if (tw::bit_cast<uint64_t>(a) == tw::bit_cast<uint64_t>(b)) return false;
  ++tally.differing[cosine];
  const int64_t ulps = ulps_apart(a, b);
  tally.worst_ulps = ulps > tally.worst_ulps ? ulps : tally.worst_ulps;
  const double want = reference_trig(x, cosine);
  tally.exact_wrong += tw::bit_cast<uint64_t>(b) != tw::bit_cast<uint64_t>(want);
  tally.library_wrong += tw::bit_cast<uint64_t>(a) != tw::bit_cast<uint64_t>(want);
  if (static_cast<float>(a) != static_cast<float>(b)) ++tally.float_differing;
  return true;
}

void survey_ticks(uint64_t first, uint64_t end, Tally &tally) {
  float previous = first == 0 ? -1.0f : scene_wobble_time(static_cast<uint32_t>(first - 1));
  for (uint64_t ticks = first; ticks < end; ++ticks) {
    const float t = scene_wobble_time(static_cast<uint32_t>(ticks));
    if (tw::bit_cast<uint32_t>(t) == tw::bit_cast<uint32_t>(previous)) continue;
    previous = t;
    ++tally.values;
    TrigCall calls[7];
    scene_wobble_calls(t, calls);
    bool any = false;
    for (const TrigCall &c : calls)
      any = compare(tally, c.x, c.cosine) || any;
    if (!any) continue;
    const Wobble a = scene_wobble(
        t, [](double x) { return library(x, false); }, [](double x) { return library(x, true); });
    const Wobble b = scene_wobble(t, exact_sin, exact_cos);
    if (a.x != b.x || a.y != b.y || tw::bit_cast<uint32_t>(a.z) != tw::bit_cast<uint32_t>(b.z)) {
      ++tally.wobble_differing;
      const std::lock_guard<std::mutex> hold(print_lock);
      std::printf("ticks %" PRIu64 ": wobble (%d, %d, %a) with the library, (%d, %d, %a) exact\n",
                  ticks, a.x, a.y, a.z, b.x, b.y, b.z);
    }
  }
}

// Floats of magnitude 2^-10 .. 8.5 (positive) and 2^-10 .. 2.25 (negative): every turn the
// scene can take apart from those within 2^-10 of 0.
void survey_floats(uint64_t first, uint64_t end, Tally &tally) {
  for (uint64_t bits = first; bits < end; ++bits) {
    const float f = tw::bit_cast<float>(static_cast<uint32_t>(bits));
    const float magnitude = std::fabs(f);
    if (magnitude < 0x1p-10f || magnitude > (std::signbit(f) ? 2.25f : 8.5f)) continue;
    ++tally.values;
    compare(tally, f, false);
    compare(tally, f, true);
  }
}

void report(const char *what, const Tally &t) {
  std::printf(
      "%s: %" PRIu64 " values, %" PRIu64 " calls; the library differs in %" PRIu64
      " sines and %" PRIu64 " cosines (%.4f%%), by at most %" PRId64
      " ulp; of those the exact one is wrong in %" PRIu64 ", the library in %" PRIu64
      "; rounded to float %" PRIu64 " differ; the wobble differs for %" PRIu64 " values\n",
      what, t.values, t.calls, t.differing[0], t.differing[1],
      100.0 * static_cast<double>(t.differing[0] + t.differing[1]) / static_cast<double>(t.calls),
      t.worst_ulps, t.exact_wrong, t.library_wrong, t.float_differing, t.wobble_differing);
}

template <typename Work>
Tally in_parallel(int threads, uint64_t first, uint64_t end, Work work) {
  std::vector<Tally> tallies(threads);
  std::vector<std::thread> pool;
  const uint64_t chunk = (end - first + threads - 1) / threads;
  for (int i = 0; i < threads; ++i) {
    const uint64_t a = first + chunk * i, b = a + chunk < end ? a + chunk : end;
    pool.emplace_back([&, i, a, b] { work(a, b, tallies[i]); });
  }
  Tally total;
  for (int i = 0; i < threads; ++i) {
    pool[i].join();
    total.add(tallies[i]);
  }
  return total;
}

}  // namespace

int main(int argc, char **argv) {
  fpu_setup();
  const int threads =
      argc > 1 ? std::atoi(argv[1]) : static_cast<int>(std::thread::hardware_concurrency());
  report("wobble, every reachable t",
         in_parallel(threads, 0, uint64_t{1} << 32, [](uint64_t a, uint64_t b, Tally &t) {
           fpu_setup();
           survey_ticks(a, b, t);
         }));
  report("turns, floats 2^-10 .. 8.5 and -2.25 .. -2^-10",
         in_parallel(threads, 0, uint64_t{1} << 32, [](uint64_t a, uint64_t b, Tally &t) {
           fpu_setup();
           survey_floats(a, b, t);
         }));
  return 0;
}
