#include <gtest/gtest.h>

#include <cstdint>

#include "demo/main.h"
#include "demo/scene.h"
#include "draw/line.h"
#include "platform/headless/headless.h"
#include "tests/scene/independent_values.h"

// The scene against the values that an implementation of its own arithmetic (GNU MPFR, in
// tests/reference) works out from the definition: at clock values other than 0, and every line
// of many frames, on every build. This binary folds the scene's lines instead of drawing them.
namespace {
uint64_t digest;
int lines_in_frame;
int32_t last_copy[8][2];  // where each line of copy kIndependentCopy starts
}  // namespace

void draw_line_add(Framebuffer &, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour) {
  digest = digest_line(digest, x1, y1, x2, y2, colour);
  const int copy = lines_in_frame / 8 + 1;
  if (copy == kIndependentCopy) {
    int32_t *line = last_copy[lines_in_frame % 8];
    line[0] = x1;
    line[1] = y1;
  }
  ++lines_in_frame;
}

namespace {

// The program's state as it starts, with the clock pinned at `ticks`.
void start(uint32_t ticks) {
  fpu_setup();
  headless_set_tick_count(ticks);
  frame_angle_x = frame_angle_y = 0;
  frame_angle_z = 0.0f;
  scene_init();
  scene_set_steps();
  digest = kDigestStart;
}

void draw_frame() {
  lines_in_frame = 0;
  scene_draw_frame();
}

TEST(SceneIndependent, WobbleAndOneCopyAtClockValues) {
  for (const IndependentCopy &expected : kIndependentCopies) {
    SCOPED_TRACE(testing::Message() << "ticks " << expected.ticks);
    start(expected.ticks);
    draw_frame();
    EXPECT_EQ(wobble_x, expected.wobble_x);
    EXPECT_EQ(wobble_y, expected.wobble_y);
    EXPECT_EQ(wobble_z, expected.wobble_z);
    // Line 2 * corner + quad of a copy starts at that corner of that quad.
    for (int corner = 0; corner < 4; ++corner) {
      for (int quad = 0; quad < 2; ++quad) {
        const int32_t *from = last_copy[2 * corner + quad];
        EXPECT_EQ(from[0], expected.positions[corner][quad][0]) << corner << "/" << quad;
        EXPECT_EQ(from[1], expected.positions[corner][quad][1]) << corner << "/" << quad;
      }
    }
  }
}

TEST(SceneIndependent, EveryLineOfManyFrames) {
  for (const IndependentDigest &expected : kIndependentDigests) {
    SCOPED_TRACE(testing::Message() << "ticks " << expected.ticks);
    start(expected.ticks);
    for (int frame = 1; frame <= expected.frames; ++frame)
      draw_frame();
    EXPECT_EQ(digest, expected.digest);
  }
}

#if defined(__i386__) || defined(__x86_64__)
// The x87 after the scene's set-up: 64-bit significand, round to nearest, every exception
// masked, whatever it held before (here 53 bits, toward zero, the invalid operation unmasked).
TEST(Fpu, SetupGivesTheX87ExtendedPrecision) {
  const uint16_t before = 0x0E7E;
  __asm__ volatile("fldcw %0" : : "m"(before));
  fpu_setup();
  uint16_t control = 0;
  __asm__ volatile("fnstcw %0" : "=m"(control));
  EXPECT_EQ(control & 0x0F3F, 0x033F) << std::hex << control;

  // 2^-63 is the last bit of a 64-bit significand: with 53 bits the sum would round to 1.
  volatile long double one = 1.0L, last_bit = 0x1p-63L;
  const long double sum = one + last_bit;
  volatile long double difference = sum - one;
  EXPECT_EQ(difference, 0x1p-63L);
}
#endif

}  // namespace
