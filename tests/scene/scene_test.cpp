#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "demo/main.h"
#include "demo/scene.h"
#include "draw/line.h"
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

}  // namespace
