#pragma once

#include <cstdint>

#include "draw/framebuffer.h"

// One corner of a quad.
struct Vertex {
  float x, y, z;   // model position
  int32_t sx, sy;  // screen position from the last projection that passed the depth test
  uint32_t color;  // 0x00RRGGBB of the edge that starts at this corner
};

struct RotationMatrix {
  float R11, R12, R13;
  float R21, R22, R23;
  float R31, R32, R33;
};

inline constexpr const char *kDemoTitle = "Tarnweave v0.01 - Vexoid win demo(Mornick)";
inline constexpr int kGrowingCopies = 176;
inline constexpr int kShrinkingCopies = 176;

// The scene's state, static for the whole run; [corner 0..3][quad 0..1].
extern Framebuffer framebuffer;
extern Vertex vertices[4][2];

extern int32_t frame_angle_x, frame_angle_y;
extern float frame_angle_z;
extern int32_t angle_x, angle_y, angle_z;
extern float scale, scale_step;
extern int32_t angle_step;

extern float wobble_time;
extern int32_t wobble_x, wobble_y;
extern float wobble_z;
extern float rot_x, rot_y, rot_z;
extern RotationMatrix rotation;

// Fills vertices with the two quads, their colours and zero screen positions.
void scene_init();
// Sets the per-run constants scale_step and angle_step.
void scene_set_steps();
// Turns, wobbles, projects and draws one copy of the quad pair at the current scale.
void scene_draw_copy();
// The steps of a copy, each an exact shortcut of the arithmetic as written out (the argument of
// each is beside its code and in docs/scene-shortcuts.md; tests/scene checks them against it).
// float(angle * 3.141593 / 180) for any angle, from the table scene_init fills for -359..359.
float scene_radians(int32_t angle);
// The eight corners of the model as scene_init sets it (k = corner * 2 + quad) scaled by `scale`
// and rotated by the matrix's rows: {rx, ry, rz} each, equal to the row sums written out, up to
// the sign of a zero. scene_draw_copy takes it while vertices hold that model.
void scene_rotate_corners(const float rows[3][3], float scale, float rotated[8][3]);
// float(a + b) with the sum rounded to the extended format first.
float scene_sum(double a, double b);
// nearest(256 - rz); the column nearest(256 rx / depth + 320) and the row
// nearest(-(256 ry / depth) + 240) for depth > 0.
int32_t scene_depth(float rz);
int32_t scene_column(float rx, int32_t depth);
int32_t scene_row(float ry, int32_t depth);
// One whole frame into framebuffer: clear, advance the base angles, 176 growing and 176
// shrinking copies.
void scene_draw_frame();

// The base angles go round in this many frames.
inline constexpr uint32_t kScenePeriod = 360;
// Advances the base angles as `count` frames would, without drawing them: with the clock
// pinned, the next frame drawn is then the one `count` frames on. A frame's pixels follow from
// the base angles and the clock alone, as every copy places all eight corners (its depths are
// at least 256 - 3 x 83.6, the largest scaled corner, so none fails the test), and the angles
// repeat every kScenePeriod frames: at most kScenePeriod - 1 steps, whatever count is.
void scene_skip_frames(uint32_t count);
