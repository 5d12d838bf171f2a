// An idle program's pacing through the library alone, for targets without Google Benchmark (the
// Windows build, run under Wine by bench/pace/wine-pacing): a 320 x 200 frame shown at 10 and 60
// frames a second, at the display's rate and unpaced, a few seconds each, timed by screen_seconds
// itself. Prints the rate reached, the processor time a second, the shortest step the time took
// and the display's rate the pacing followed.

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>

#include "present/pacing.h"
#include "present/presenter.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/resource.h>
#endif

namespace {

uint32_t frame[320 * 200];

double processor_seconds() {
#if defined(_WIN32)
  FILETIME created, ended, kernel, user;
  GetProcessTimes(GetCurrentProcess(), &created, &ended, &kernel, &user);
  const auto seconds = [](FILETIME time) {
    return static_cast<double>((uint64_t{time.dwHighDateTime} << 32) | time.dwLowDateTime) * 1e-7;
  };
  return seconds(kernel) + seconds(user);
#else
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
#endif
}

}  // namespace

int main() {
  if (screen_open("pacing probe", 320, 200) == 0) {
    std::fputs("pacing_probe: no display\n", stderr);
    return 1;
  }
  constexpr double kSeconds = 4;
  std::printf("%-8s %10s %10s %14s\n", "asked", "reached", "core", "least step s");
  for (const int32_t fps : {10, 60, int32_t{SCREEN_FPS_DISPLAY}, 0}) {
    screen_set_fps(fps);
    const double processor_start = processor_seconds(), start = screen_seconds();
    double last = start, least_step = kSeconds;
    int64_t frames = 0;
    while (last - start < kSeconds) {
      screen_flip(frame);
      const double now = screen_seconds();
      if (now > last && now - last < least_step) least_step = now - last;
      last = now;
      ++frames;
    }
    const double wall = last - start;
    std::printf("%-8s %10.2f %10.3f %14.6f\n",
                fps == SCREEN_FPS_DISPLAY ? "display" : std::to_string(fps).c_str(),
                static_cast<double>(frames) / wall, (processor_seconds() - processor_start) / wall,
                least_step);
  }
  // The time's resolution: the smallest change two readings in a row show.
  double before = screen_seconds(), after = before;
  while (after == before)
    after = screen_seconds();
  std::printf("resolution: %.3g s\n", after - before);
  screen_close();
  return 0;
}
