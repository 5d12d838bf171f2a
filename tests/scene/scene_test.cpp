#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <random>
#include <vector>

#include "demo/main.h"
#include "demo/scene.h"
#include "draw/line.h"
#include "exact/bit_cast.h"
#include "exact/trig.h"
#include "platform/headless/headless.h"

// The scene's lines are recorded here instead of drawn: this binary links its own
// draw_line_add in place of the drawing library's.
namespace {
struct Line {
  int32_t x1, y1, x2, y2;
  uint32_t colour;
  bool operator==(const Line &) const = default;
};
std::vector<Line> lines;
}  // namespace

void draw_line_add(Framebuffer &, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour) {
  lines.push_back({x1, y1, x2, y2, colour});
}

namespace {

constexpr uint32_t kQuad0 = 0x0012000C;
constexpr uint32_t kQuad1 = 0x00081200;

class Scene : public testing::Test {
 protected:
  void SetUp() override {
    fpu_setup();
    headless_set_tick_count(0);
    frame_angle_x = frame_angle_y = 0;
    frame_angle_z = 0.0f;
    scene_init();
    scene_set_steps();
    lines.clear();
  }

  // Starts frame 1 by hand and draws its first `copies` copies of the growing pass.
  static void grow_first_frame(int copies) {
    angle_x = angle_y = angle_z = 1;
    scale = 0.0f;
    for (int i = 0; i < copies; ++i) {
      scale = scale + scale_step;
      scene_draw_copy();
    }
  }
};

TEST_F(Scene, InitFillsTheTwoQuads) {
  struct Expected {
    float x, y, z;
    uint32_t colour;
  };
  const Expected table[4][2] = {
      {{-9.5f, -9.5f, 0.0f, kQuad0}, {0.0f, -9.5f, -9.5f, kQuad1}},
      {{-9.5f, 9.5f, 0.0f, kQuad0}, {0.0f, 9.5f, -9.5f, kQuad1}},
      {{9.5f, 9.5f, 9.5f, kQuad0}, {0.0f, 9.5f, 9.5f, kQuad1}},
      {{9.5f, -9.5f, 0.0f, kQuad0}, {0.0f, -9.5f, 9.5f, kQuad1}},
  };
  vertices[1][0].sx = 77;  // a stale projection must not survive
  scene_init();
  for (int corner = 0; corner < 4; ++corner) {
    for (int quad = 0; quad < 2; ++quad) {
      SCOPED_TRACE(testing::Message() << "corner " << corner << " quad " << quad);
      const Vertex &v = vertices[corner][quad];
      EXPECT_EQ(v.x, table[corner][quad].x);
      EXPECT_EQ(v.y, table[corner][quad].y);
      EXPECT_EQ(v.z, table[corner][quad].z);
      EXPECT_EQ(v.color, table[corner][quad].colour);
      EXPECT_EQ(v.sx, 0);
      EXPECT_EQ(v.sy, 0);
    }
  }
  EXPECT_EQ(scale_step, 0.0500000007f);
  EXPECT_EQ(scale_step, static_cast<float>(0.05));
  EXPECT_EQ(angle_step, 1);
}

TEST_F(Scene, ClockAtZeroGivesTheRestingWobble) {
  grow_first_frame(1);
  EXPECT_EQ(wobble_time, 0.0f);
  EXPECT_EQ(wobble_x, 2);
  EXPECT_EQ(wobble_y, 1);
  EXPECT_EQ(wobble_z, 2.0f);
}

TEST_F(Scene, WobbleFollowsTheClockFromCopyToCopy) {
  grow_first_frame(1);
  EXPECT_EQ(wobble_z, 2.0f);
  headless_set_tick_count(4000000000u);  // t = 48
  scale = scale + scale_step;
  scene_draw_copy();
  EXPECT_EQ(wobble_time, 48.0f);
  EXPECT_NE(wobble_z, 2.0f);
  headless_set_tick_count(0);
  scene_draw_copy();
  EXPECT_EQ(wobble_x, 2);
  EXPECT_EQ(wobble_y, 1);
  EXPECT_EQ(wobble_z, 2.0f);
}

TEST_F(Scene, TimerIsTheUnsignedTickCountInSeconds) {
  headless_set_tick_count(1500);
  EXPECT_EQ(timer_seconds(), Real{1.5});
  headless_set_tick_count(0xFFFFFFFFu);
  EXPECT_EQ(timer_seconds(), Real{4294967295u} / Real{1000.0});
  EXPECT_GT(to_double(timer_seconds()), 4294967.0);
}

// Tick count 0, frame 1, the last copy of the growing pass.
TEST_F(Scene, WorkedExample) {
  grow_first_frame(kGrowingCopies);
  EXPECT_EQ(angle_x, 177);
  EXPECT_EQ(angle_y, 177);
  EXPECT_EQ(angle_z, 177);
  EXPECT_EQ(scale, 8.800015449523926f);
  EXPECT_EQ(rot_x, 5.0892333984375f);
  EXPECT_EQ(rot_y, 4.0892333984375f);
  EXPECT_EQ(rot_z, 5.0892333984375f);

  const RotationMatrix &r = rotation;
  const float matrix[9] = {r.R11, r.R12, r.R13, r.R21, r.R22, r.R23, r.R31, r.R32, r.R33};
  const float approx[9] = {-0.2148f, 0.6200f, 0.7546f, 0.5426f, -0.5667f,
                           0.6200f,  0.8120f, 0.5426f, -0.2148f};
  for (int i = 0; i < 9; ++i)
    EXPECT_NEAR(matrix[i], approx[i], 0.00006f) << "entry " << i;

  const int32_t positions[4][2][2] = {
      {{296, 239}, {216, 244}},
      {{384, 325}, {305, 372}},
      {{474, 161}, {448, 235}},
      {{243, 138}, {329, 160}},
  };
  for (int corner = 0; corner < 4; ++corner) {
    for (int quad = 0; quad < 2; ++quad) {
      EXPECT_EQ(vertices[corner][quad].sx, positions[corner][quad][0]) << corner << "/" << quad;
      EXPECT_EQ(vertices[corner][quad].sy, positions[corner][quad][1]) << corner << "/" << quad;
    }
  }

  const std::vector<Line> last_copy(lines.end() - 8, lines.end());
  const std::vector<Line> expected = {
      {296, 239, 384, 325, kQuad0}, {216, 244, 305, 372, kQuad1}, {384, 325, 474, 161, kQuad0},
      {305, 372, 448, 235, kQuad1}, {474, 161, 243, 138, kQuad0}, {448, 235, 329, 160, kQuad1},
      {243, 138, 296, 239, kQuad0}, {329, 160, 216, 244, kQuad1},
  };
  EXPECT_EQ(last_copy, expected);
}

TEST_F(Scene, FrameOneDrawsTheScalesAndAnglesInOrder) {
  std::vector<float> scales;
  std::vector<int32_t> angles;
  // Watch every copy through its lines: each copy draws exactly eight.
  scene_draw_frame();
  ASSERT_EQ(lines.size(), 2816u);
  EXPECT_EQ(frame_angle_x, 1);
  EXPECT_EQ(frame_angle_y, 1);
  EXPECT_EQ(frame_angle_z, 1.0f);
  EXPECT_EQ(angle_x, (1 + 352) % 360);
  EXPECT_EQ(scale, 6.705522537231445e-08f);

  // The last copy is so small that every corner lands on the centre: eight single points.
  for (auto line = lines.end() - 8; line != lines.end(); ++line) {
    EXPECT_EQ(*line, (Line{320, 240, 320, 240, line->colour}));
  }
  // The first copy, at scale 0.05, lies within a pixel of the centre.
  for (auto line = lines.begin(); line != lines.begin() + 8; ++line) {
    EXPECT_LE(std::abs(line->x1 - 320), 1);
    EXPECT_LE(std::abs(line->y1 - 240), 1);
  }
}

TEST_F(Scene, ScaleAccumulatesInFloats) {
  grow_first_frame(1);
  EXPECT_EQ(scale, 0.0500000007f);
  EXPECT_EQ(angle_x, 2);
  grow_first_frame(kGrowingCopies);
  EXPECT_EQ(scale, 8.800015449523926f);
  scale = scale - scale_step;
  EXPECT_EQ(scale, 8.750015258789062f);
}

TEST_F(Scene, FirstCopyStaysAtTheCentreWhateverTheTime) {
  for (DWORD ticks : {0u, 1u, 86400000u, 2000000000u, 0xFFFFFFFFu}) {
    headless_set_tick_count(ticks);
    scene_init();
    lines.clear();
    grow_first_frame(1);
    for (const Vertex(&corner)[2] : vertices) {
      for (const Vertex &v : corner) {
        EXPECT_LE(std::abs(v.sx - 320), 1) << ticks;
        EXPECT_LE(std::abs(v.sy - 240), 1) << ticks;
      }
    }
  }
}

TEST_F(Scene, AnglesWrapAt360) {
  angle_x = angle_y = angle_z = 359;
  scale = scale_step;
  scene_draw_copy();
  EXPECT_EQ(angle_x, 0);
  EXPECT_EQ(angle_y, 0);
  EXPECT_EQ(angle_z, 0);

  lines.clear();
  scene_draw_frame();
  const std::vector<Line> frame_1 = lines;
  for (int frame = 2; frame <= 358; ++frame)
    scene_draw_frame();
  scene_draw_frame();  // frame 359
  EXPECT_EQ(frame_angle_x, 359);
  EXPECT_EQ(frame_angle_z, 359.0f);
  EXPECT_EQ(angle_x, (359 + 352) % 360);
  scene_draw_frame();  // frame 360 starts again from 0
  EXPECT_EQ(frame_angle_x, 0);
  EXPECT_EQ(frame_angle_y, 0);
  EXPECT_EQ(frame_angle_z, 0.0f);
  lines.clear();
  scene_draw_frame();  // frame 361 turns exactly as frame 1 did
  EXPECT_EQ(frame_angle_x, 1);
  EXPECT_EQ(lines, frame_1);
}

// Skipping frames lands on the frame that many frames on, whatever the count and whatever the
// corners' last screen positions were: a frame follows from its base angles and the clock.
TEST_F(Scene, SkippedFramesLandOnTheFrameThatManyOn) {
  for (const DWORD ticks : {0u, 3600000u}) {
    SCOPED_TRACE(ticks);
    headless_set_tick_count(ticks);
    frame_angle_x = frame_angle_y = 0;
    frame_angle_z = 0.0f;
    scene_init();
    std::vector<std::vector<Line>> frames;  // frames 1 to 361
    for (uint32_t frame = 1; frame <= kScenePeriod + 1; ++frame) {
      lines.clear();
      scene_draw_frame();
      frames.push_back(lines);
    }
    ASSERT_EQ(frames[kScenePeriod], frames[0]);
    for (const uint32_t skipped : {0u, 1u, 179u, 359u, 360u, 361u, 9998u, 4294967295u}) {
      SCOPED_TRACE(skipped);
      frame_angle_x = frame_angle_y = 0;
      frame_angle_z = 0.0f;
      scene_init();
      for (Vertex(&corner)[2] : vertices) {
        for (Vertex &v : corner)
          v.sx = v.sy = -7;
      }
      scene_skip_frames(skipped);
      lines.clear();
      scene_draw_frame();
      EXPECT_EQ(lines, frames[skipped % kScenePeriod]);
    }
  }
}

// A frame is drawn in fpu_setup's modes whatever a driver or library set since: another
// rounding mode, or on x86 the x87 at a shorter precision, between frames gives the same lines,
// and the caller's modes come back after the frame.
TEST_F(Scene, FramesKeepTheirModesWhateverWasSetBetweenThem) {
  headless_set_tick_count(3600000);
  std::vector<std::vector<Line>> expected;
  for (int frame = 0; frame < 3; ++frame) {
    lines.clear();
    scene_draw_frame();
    expected.push_back(lines);
  }
  struct Change {
    const char *name;
    int rounding;  // for fesetround
    uint16_t x87;  // 0: the x87 left alone
  };
  const Change changes[] = {
    {"upward", FE_UPWARD, 0},
    {"downward", FE_DOWNWARD, 0},
    {"toward zero", FE_TOWARDZERO, 0},
#if defined(__i386__) || defined(__x86_64__)
    {"x87 at 53 bits", FE_TONEAREST, 0x027F},
    {"x87 at 24 bits", FE_TONEAREST, 0x007F},
    {"x87 at 53 bits, upward", FE_TONEAREST, 0x0A7F},
#endif
  };
  for (const Change &change : changes) {
    SCOPED_TRACE(change.name);
    // A target with only the one rounding mode (WebAssembly) takes no other: nothing to try.
    const bool taken =
        std::fesetround(change.rounding) == 0 && std::fegetround() == change.rounding;
    fpu_setup();
    if (!taken) continue;
    frame_angle_x = frame_angle_y = 0;
    frame_angle_z = 0.0f;
    scene_init();
    for (int frame = 0; frame < 3; ++frame) {
      ASSERT_EQ(std::fesetround(change.rounding), 0);
#if defined(__i386__) || defined(__x86_64__)
      if (change.x87 != 0) __asm__ volatile("fldcw %0" : : "m"(change.x87));
#endif
      lines.clear();
      scene_draw_frame();
      EXPECT_EQ(lines, expected[frame]) << "frame " << frame + 1;
      EXPECT_EQ(std::fegetround(), change.x87 == 0x0A7F ? FE_UPWARD : change.rounding);
#if defined(__i386__) || defined(__x86_64__)
      uint16_t control = 0;
      __asm__ volatile("fnstcw %0" : "=m"(control));
      if (change.x87 != 0) {
        EXPECT_EQ(control, change.x87);
      }
#endif
    }
    fpu_setup();
  }
}

// A corner that fails the depth test keeps its previous screen position, and its edges are
// drawn to it all the same.
TEST_F(Scene, CornerBehindTheViewerKeepsItsPosition) {
  vertices[0][0].z = 1000.0f;  // at scale 1 it passes behind the viewer for some turns
  scale = 1.0f;
  int kept = 0;
  for (int i = 0; i < 360; ++i) {
    vertices[0][0].sx = 11;
    vertices[0][0].sy = 22;
    scene_draw_copy();
    if (vertices[0][0].sx == 11 && vertices[0][0].sy == 22) {
      ++kept;
      EXPECT_EQ(lines[lines.size() - 8].x1, 11);
      EXPECT_EQ(lines[lines.size() - 8].y1, 22);
    }
  }
  EXPECT_GT(kept, 0);
  EXPECT_LT(kept, 360);
}

// The shortcuts of scene_draw_copy against its arithmetic written out term by term, as the
// precision rules give it (docs/scene-shortcuts.md has the arguments these check).

float radians_written_out(int32_t angle) {
  return to_float(angle * Real{3.141593} / 180);
}

TEST_F(Scene, RadiansTableIsTheConversionOfEveryAngle) {
  std::vector<int32_t> angles = {360, -360, 719, -1000, INT32_MAX, INT32_MIN};
  for (int32_t angle = -359; angle < 360; ++angle)
    angles.push_back(angle);
  for (const int32_t angle : angles) {
    EXPECT_EQ(tw::bit_cast<uint32_t>(scene_radians(angle)),
              tw::bit_cast<uint32_t>(radians_written_out(angle)))
        << angle;
  }
}

// A negative start or step turns the copies through negative angles: each turn is the written-
// out conversion of its angle plus the wobble.
TEST_F(Scene, NegativeAnglesTurnAsWrittenOut) {
  struct {
    int32_t start, step;
  } const cases[] = {{-2, 1}, {-2, -1}, {0, -1}, {-358, -1}, {359, -1}, {5, -400}, {-1, -359}};
  headless_set_tick_count(3600000);
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.start << " by " << c.step);
    angle_step = c.step;
    angle_x = angle_y = angle_z = c.start;
    scale = 1.0f;
    for (int copy = 0; copy < 3; ++copy) {
      scene_draw_copy();
      ASSERT_EQ(angle_x, (c.start + (copy + 1) * c.step) % 360);
      EXPECT_EQ(tw::bit_cast<uint32_t>(rot_x),
                tw::bit_cast<uint32_t>(to_float(Real{radians_written_out(angle_x)} + wobble_x)));
      EXPECT_EQ(tw::bit_cast<uint32_t>(rot_z),
                tw::bit_cast<uint32_t>(to_float(Real{wobble_z} + radians_written_out(angle_z))));
    }
  }
  scene_set_steps();
}

// The turns and the matrix as written out (the matrix from the turns' sines rounded to floats),
// for every angle of three families of turns at a few clock values (wobbles of several sizes).
TEST_F(Scene, MatrixEqualsTheProductsWrittenOut) {
  for (DWORD ticks : {0u, 3600000u, 86400000u, 2147483648u, 4294967295u}) {
    headless_set_tick_count(ticks);
    for (int32_t angle = 0; angle < 360; ++angle) {
      for (int spread = 0; spread < 3; ++spread) {
        angle_x = angle;
        angle_y = (angle * (1 + spread)) % 360;
        angle_z = (angle * (1 + 2 * spread) + 7 * spread) % 360;
        scene_draw_copy();
        // The turns as written out from the radians and the wobble.
        ASSERT_EQ(tw::bit_cast<uint32_t>(rot_x),
                  tw::bit_cast<uint32_t>(to_float(Real{scene_radians(angle_x)} + wobble_x)));
        ASSERT_EQ(tw::bit_cast<uint32_t>(rot_y),
                  tw::bit_cast<uint32_t>(to_float(Real{scene_radians(angle_y)} + wobble_y)));
        ASSERT_EQ(tw::bit_cast<uint32_t>(rot_z),
                  tw::bit_cast<uint32_t>(to_float(Real{wobble_z} + scene_radians(angle_z))));
        const Real sa = to_float(exact_sin(rot_x)), ca = to_float(exact_cos(rot_x));
        const Real sb = to_float(exact_sin(rot_y)), cb = to_float(exact_cos(rot_y));
        const Real sc = to_float(exact_sin(rot_z)), cc = to_float(exact_cos(rot_z));
        const float want[9] = {to_float(cc * cb),
                               to_float((sb * sa) * cc - sc * ca),
                               to_float((sb * ca) * cc + sc * sa),
                               to_float(sc * cb),
                               to_float(cc * ca + (sb * sa) * sc),
                               to_float((-sa) * cc + (sb * ca) * sc),
                               to_float(-sb),
                               to_float(cb * sa),
                               to_float(cb * ca)};
        const RotationMatrix &r = rotation;
        const float got[9] = {r.R11, r.R12, r.R13, r.R21, r.R22, r.R23, r.R31, r.R32, r.R33};
        for (int i = 0; i < 9; ++i) {
          ASSERT_EQ(tw::bit_cast<uint32_t>(got[i]), tw::bit_cast<uint32_t>(want[i]))
              << "entry " << i << " at ticks " << ticks << ", angles " << angle_x << " " << angle_y
              << " " << angle_z;
        }
      }
    }
  }
}

// A sum of two doubles rounded to the extended format and then to a float: at the floats'
// half-way points with a second term just at, below and above half the extended format's last
// place (and far beyond it) on either side, in several binades; then arbitrary products of
// floats, as the rotation makes them, and sums past the range the doubles take.
TEST_F(Scene, SumEqualsTheExtendedSumRoundedToAFloat) {
  const auto expect_sum = [](double a, double b) {
    const float want = to_float(Real{a} + b);
    const float got = scene_sum(a, b);
    return tw::bit_cast<uint32_t>(got) == tw::bit_cast<uint32_t>(want)
               ? ::testing::AssertionSuccess()
               : ::testing::AssertionFailure()
                     << std::hexfloat << a << " + " << b << ": " << got << " against " << want;
  };
  std::mt19937 random(5);
  std::uniform_int_distribution<uint32_t> mantissa(0, (1u << 23) - 1);
  for (int binade : {-90, -30, -1, 0, 1, 5, 7, 40, 90}) {
    for (int i = 0; i < 200; ++i) {
      // A half-way point between two floats of this binade, as a double.
      const double low =
          std::ldexp(1.0 + std::ldexp(static_cast<double>(mantissa(random)), -23), binade);
      const double middle = low + std::ldexp(1.0, binade - 24);
      for (int offset : {-70, -66, -65, -64, -63, -62, -60, -54, -53, -40}) {
        for (double sign : {1.0, -1.0}) {
          const double tiny = sign * std::ldexp(1.0, binade + offset);
          for (double b : {tiny, tiny * 1.5, tiny * 0.75}) {
            ASSERT_TRUE(expect_sum(middle, b));
            ASSERT_TRUE(expect_sum(b, middle));
            // The same half-way point reached by a sum of two large terms.
            ASSERT_TRUE(
                expect_sum(middle - std::ldexp(1.0, binade - 3), std::ldexp(1.0, binade - 3) + b));
          }
        }
      }
    }
  }
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  std::uniform_int_distribution<int> shift(-40, 10);
  for (int i = 0; i < 300000; ++i) {
    const double u = std::ldexp(unit(random), 7);
    const double a = static_cast<double>(std::ldexp(unit(random), shift(random))) * u;
    const double b = static_cast<double>(std::ldexp(unit(random), shift(random))) * u;
    ASSERT_TRUE(expect_sum(a, b));
    ASSERT_TRUE(expect_sum(a, -b));
  }
  for (double a : {0.0, -0.0, 1e-35, 1e35, 3e38, std::ldexp(1.0, -101), std::ldexp(1.0, 100)})
    for (double b : {0.0, -0.0, 1.0, -1e-35, 1e-300, std::ldexp(1.0, 99)})
      ASSERT_TRUE(expect_sum(a, b));
}

// The turns' sums with wobbles the clock would not give but a copy takes as they stand (the wobble
// is worked out again only when t moves): tiny and huge floats, and whole radians around 2^24
// and at the ends of the int32 range.
TEST_F(Scene, TurnsEqualTheSumsWrittenOutForAnyWobble) {
  grow_first_frame(1);
  std::mt19937 random(3);
  std::uniform_int_distribution<uint32_t> bits(0, 0xFFFFFFFFu);
  const int32_t whole[] = {
      0, 1, -3, (1 << 24) - 1, 1 << 24, -(1 << 24), (1 << 24) + 1, 123456789, INT32_MAX, INT32_MIN};
  for (int i = 0; i < 20000; ++i) {
    float z = tw::bit_cast<float>(bits(random));
    if (!std::isfinite(z)) continue;
    if (i % 3 == 0) z = std::ldexp(1.0f + std::ldexp(static_cast<float>(i), -20), -(i % 60));
    wobble_z = z;
    wobble_x = i % 4 == 0 ? whole[i % 10] : static_cast<int32_t>(bits(random)) >> (i % 31);
    wobble_y = whole[(i / 10) % 10];
    scene_draw_copy();
    ASSERT_EQ(tw::bit_cast<uint32_t>(rot_x),
              tw::bit_cast<uint32_t>(to_float(Real{scene_radians(angle_x)} + wobble_x)))
        << wobble_x;
    ASSERT_EQ(tw::bit_cast<uint32_t>(rot_y),
              tw::bit_cast<uint32_t>(to_float(Real{scene_radians(angle_y)} + wobble_y)))
        << wobble_y;
    ASSERT_EQ(tw::bit_cast<uint32_t>(rot_z),
              tw::bit_cast<uint32_t>(to_float(Real{wobble_z} + scene_radians(angle_z))))
        << wobble_z;
  }
}

// The corners rotated as written out: px = float(s x), rx = float((R11 px + R12 py) + R13 pz).
void rotate_written_out(const float m[3][3], float s, float out[8][3]) {
  const Vertex *corners = &vertices[0][0];
  for (int k = 0; k < 8; ++k) {
    const Real px = to_float(Real{s} * corners[k].x);
    const Real py = to_float(Real{s} * corners[k].y);
    const Real pz = to_float(Real{s} * corners[k].z);
    for (int row = 0; row < 3; ++row)
      out[k][row] = to_float((m[row][0] * px + m[row][1] * py) + m[row][2] * pz);
  }
}

// Equal as numbers (a zero's sign aside), and equal where they go next: depth and screen.
::testing::AssertionResult rotation_matches(const float m[3][3], float s) {
  float fast[8][3], slow[8][3];
  scene_rotate_corners(m, s, fast);
  rotate_written_out(m, s, slow);
  for (int k = 0; k < 8; ++k) {
    const int32_t depth = scene_depth(fast[k][2]);
    const bool same_next =
        depth == scene_depth(slow[k][2]) &&
        (depth <= 0 || (scene_column(fast[k][0], depth) == scene_column(slow[k][0], depth) &&
                        scene_row(fast[k][1], depth) == scene_row(slow[k][1], depth)));
    if (fast[k][0] != slow[k][0] || fast[k][1] != slow[k][1] || fast[k][2] != slow[k][2] ||
        !same_next) {
      return ::testing::AssertionFailure()
             << "corner " << k << " at scale " << s << ": " << fast[k][0] << " " << fast[k][1]
             << " " << fast[k][2] << " against " << slow[k][0] << " " << slow[k][1] << " "
             << slow[k][2];
    }
  }
  return ::testing::AssertionSuccess();
}

void matrix_rows(float m[3][3]) {
  const RotationMatrix &r = rotation;
  const float rows[3][3] = {{r.R11, r.R12, r.R13}, {r.R21, r.R22, r.R23}, {r.R31, r.R32, r.R33}};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      m[i][j] = rows[i][j];
}

// Every corner (each shape of sign the model has) at all 352 scales of a frame, under the
// scene's matrices for every angle, and under arbitrary float matrices and scales.
TEST_F(Scene, RotationsFiveSumsEqualTheRowsWrittenOut) {
  std::vector<float> scales;
  float s = 0.0f;
  for (int copy = 0; copy < kGrowingCopies + kShrinkingCopies; ++copy) {
    s = to_float(copy < kGrowingCopies ? Real{s} + scale_step : Real{s} - scale_step);
    scales.push_back(s);
  }
  for (int32_t angle = 0; angle < 360; ++angle) {
    for (int spread = 0; spread < 2; ++spread) {
      angle_x = (angle + 359) % 360;
      angle_y = (angle * (1 + spread) + 359) % 360;
      angle_z = (angle * (1 + 2 * spread) + 359) % 360;
      scene_draw_copy();
      float m[3][3];
      matrix_rows(m);
      if (angle % 8 == 0) {
        for (float each : scales)
          ASSERT_TRUE(rotation_matches(m, each)) << "angle " << angle;
      } else {
        for (int i : {0, 87, 175, 351})
          ASSERT_TRUE(rotation_matches(m, scales[i])) << "angle " << angle;
      }
    }
  }
  std::mt19937 random(99);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  std::uniform_int_distribution<int> shift(-60, 8);
  for (int i = 0; i < 20000; ++i) {
    float m[3][3];
    for (auto &row : m)
      for (float &entry : row)
        entry = i % 7 == 0 ? 0.0f : std::ldexp(unit(random), i % 3 == 0 ? shift(random) : 0);
    const float each = i % 5 == 0 ? std::ldexp(unit(random), shift(random))
                                  : scales[static_cast<size_t>(i) % scales.size()];
    ASSERT_TRUE(rotation_matches(m, each)) << "case " << i;
  }
}

// The floats just around each value whose projection is a half-integer or an integer, for the
// scene's depths (111 to 401) with room around them, small depths and powers of two up to the
// shortcut's limit and past it.
TEST_F(Scene, ProjectionEqualsTheExtendedDivisionAtEveryNearTie) {
  std::vector<int32_t> depths;
  for (int32_t d = 1; d <= 16; ++d)
    depths.push_back(d);
  for (int32_t d = 100; d <= 420; ++d)
    depths.push_back(d);
  for (int32_t p = 32; p <= (1 << 22); p *= 2) {
    depths.push_back(p - 1);
    depths.push_back(p);
    depths.push_back(p + 1);
  }
  const Real focal = 256.0f, centre_x = 320.0f, centre_y = 240.0f;
  int checked = 0;
  for (int32_t d : depths) {
    for (int twice = -360; twice <= 360; ++twice) {
      float r = static_cast<float>(twice / 2.0 * d / 256.0);
      for (int i = 0; i < 2; ++i)
        r = std::nextafter(r, -std::numeric_limits<float>::infinity());
      for (int i = 0; i < 5; ++i, r = std::nextafter(r, std::numeric_limits<float>::infinity())) {
        const int32_t column = nearest((focal * r) / d + centre_x);
        const int32_t row = nearest(-((focal * r) / d) + centre_y);
        if (scene_column(r, d) != column || scene_row(r, d) != row) {
          FAIL() << "r " << r << " (bits 0x" << std::hex << tw::bit_cast<uint32_t>(r) << std::dec
                 << ") depth " << d << ": " << scene_column(r, d) << ", " << scene_row(r, d)
                 << " against " << column << ", " << row;
        }
        ++checked;
      }
    }
  }
  // Arbitrary floats and depths, beyond the shortcut's limits too: huge quotients and depths.
  std::mt19937 random(7);
  std::uniform_int_distribution<uint32_t> bits(0, 0xFFFFFFFFu);
  for (int i = 0; i < 200000; ++i) {
    float r = tw::bit_cast<float>(bits(random));
    if (!std::isfinite(r)) continue;
    int exponent = 0;
    if (i % 2 == 0)
      r = std::ldexp(std::frexp(r, &exponent), static_cast<int>(bits(random) % 40) - 30);
    const int32_t d = 1 + static_cast<int32_t>(bits(random) % (i % 3 == 0 ? 1000 : 1u << 23));
    ASSERT_EQ(scene_column(r, d), nearest((focal * r) / d + centre_x)) << r << " / " << d;
    ASSERT_EQ(scene_row(r, d), nearest(-((focal * r) / d) + centre_y)) << r << " / " << d;
  }
  EXPECT_GT(checked, 1000000);
}

// The depth around every half-integer and integer it can round from, for zeros, the smallest
// floats and values past the shortcut's limit.
TEST_F(Scene, DepthEqualsTheExtendedRoundingEverywhere) {
  const Real focal = 256.0f;
  std::vector<float> values;
  for (int twice = -1200; twice <= 1200; ++twice) {
    float rz = static_cast<float>(256.0 - twice / 2.0);
    for (int i = 0; i < 3; ++i)
      rz = std::nextafter(rz, -std::numeric_limits<float>::infinity());
    for (int i = 0; i < 7; ++i, rz = std::nextafter(rz, std::numeric_limits<float>::infinity()))
      values.push_back(rz);
  }
  for (int e = -149; e <= 127; ++e) {
    values.push_back(std::ldexp(1.0f, e));
    values.push_back(-std::ldexp(1.0f, e));
    values.push_back(std::ldexp(1.5f, e - 1));
  }
  for (float v : {0.0f, -0.0f, 4095.5f, 4096.0f, -4096.0f, 4095.999f, 1e9f, -1e9f,
                  std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(),
                  std::numeric_limits<float>::denorm_min()})
    values.push_back(v);
  for (float rz : values)
    ASSERT_EQ(scene_depth(rz), nearest(focal - rz)) << rz;
}

// scene_init starts the wobble and the turns afresh: nothing remembered from before it decides
// a later copy.
TEST_F(Scene, InitForgetsTheRememberedWobbleAndTurns) {
  grow_first_frame(1);
  const std::vector<Line> first = lines;
  wobble_x = 99;  // stale, as another run (or a caller) could have left it
  wobble_z = 7.0f;
  scene_init();
  lines.clear();
  grow_first_frame(1);
  EXPECT_EQ(wobble_x, 2);
  EXPECT_EQ(wobble_z, 2.0f);
  EXPECT_EQ(lines, first);
}

}  // namespace
