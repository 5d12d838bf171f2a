// The frame against its floor, with no benchmark library, so that every build that runs on this
// machine can time it: the 64-bit build, the 32-bit x87-only build (run natively), and the scene
// with the software extended type where the compiler has 128-bit integers.
//   frame_ratios [--rounds N] [--frames N] [--only floor|frame|soft-frame]
// Each round times a block of frames of each kind in turn (interleaved, so a busy machine slows
// them alike); the median of the rounds is printed in microseconds a frame, one line each:
//   floor 152.3
//   frame 201.4
//   soft-frame 240.1
// then the ratios to the floor. The floor is the clear and a frame's own lines drawn with the
// plain store, taken in turn from 360 recorded frames (all the angles, so that no branch
// predictor learns one frame's lines), and no sine: the scene with its clock standing makes none.
// --only times that one kind alone (rounds times frames of it), for timing whole processes.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench/frame/frame_lines.h"
#include "demo/main.h"
#include "demo/scene.h"
#include "platform/headless/headless.h"

namespace {

alignas(64) Framebuffer floor_buffer;

using Clock = std::chrono::steady_clock;

template <class Draw>
double time_block(int frames, Draw draw) {
  const Clock::time_point start = Clock::now();
  for (int i = 0; i < frames; ++i)
    draw();
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count() / frames;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char **argv) {
  int rounds = 31, frames = 40;
  const char *only = nullptr;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--rounds") == 0) rounds = std::max(1, std::atoi(argv[i + 1]));
    if (std::strcmp(argv[i], "--frames") == 0) frames = std::max(1, std::atoi(argv[i + 1]));
    if (std::strcmp(argv[i], "--only") == 0) only = argv[i + 1];
  }
  const auto wanted = [only](const char *name) {
    return only == nullptr || std::strcmp(only, name) == 0;
  };
  constexpr uint32_t kTicks = 123456789;
  const std::vector<std::vector<FrameLine>> recorded =
      wanted("floor") ? record_frames(kTicks, 360) : std::vector<std::vector<FrameLine>>{};
  if (!wanted("floor")) {
    fpu_setup();
    headless_set_tick_count(kTicks);
    scene_init();
    scene_set_steps();
  }
#if defined(__SIZEOF_INT128__)
  soft::scene_init();
  soft::scene_set_steps();
#endif

  size_t next_floor = 0;
  std::vector<double> floor_times, frame_times, soft_times;
  for (int round = 0; round < rounds; ++round) {
    if (wanted("floor")) {
      floor_times.push_back(time_block(frames, [&] {
        draw_floor_frame(floor_buffer, recorded[next_floor]);
        next_floor = (next_floor + 1) % recorded.size();
      }));
    }
    if (wanted("frame")) frame_times.push_back(time_block(frames, [] { scene_draw_frame(); }));
#if defined(__SIZEOF_INT128__)
    if (wanted("soft-frame"))
      soft_times.push_back(time_block(frames, [] { soft::scene_draw_frame(); }));
#endif
  }
  if (only != nullptr) return 0;
  const double floor = median(floor_times), frame = median(frame_times);
  std::printf("floor %.1f\nframe %.1f\n", floor, frame);
  if (!soft_times.empty()) std::printf("soft-frame %.1f\n", median(soft_times));
  std::printf("ratio frame/floor %.3f\n", frame / floor);
  if (!soft_times.empty()) {
    std::printf("ratio soft-frame/frame %.3f\n", median(soft_times) / frame);
    std::printf("ratio soft-frame/floor %.3f\n", median(soft_times) / floor);
  }
  return 0;
}
