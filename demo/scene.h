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
// One whole frame into framebuffer: clear, advance the base angles, 176 growing and 176
// shrinking copies.
void scene_draw_frame();
