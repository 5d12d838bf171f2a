#include "bench/frame/frame_lines.h"

#include "demo/main.h"
#include "demo/scene.h"
#include "draw/line.h"
#include "platform/headless/headless.h"

namespace {

void start_scene(uint32_t ticks) {
  fpu_setup();
  headless_set_tick_count(ticks);
  scene_init();
  scene_set_steps();
}

}  // namespace

// Each frame is drawn by the scene itself; its lines are then read back copy by copy from a
// second pass over the same frame's copies, which leaves the same corners as the frame had.
std::vector<std::vector<FrameLine>> record_frames(uint32_t ticks, int frames) {
  start_scene(ticks);
  std::vector<std::vector<FrameLine>> recorded;
  for (int f = 0; f < frames; ++f) {
    // The frame's own angle and scale steps, as scene_draw_frame takes them.
    const int32_t first_x = (frame_angle_x + 1) % 360, first_y = (frame_angle_y + 1) % 360;
    scene_draw_frame();
    std::vector<FrameLine> lines;
    lines.reserve(8 * (kGrowingCopies + kShrinkingCopies));
    angle_x = first_x;
    angle_y = first_y;
    angle_z = nearest(frame_angle_z);
    scale = 0.0f;
    for (int copy = 0; copy < kGrowingCopies + kShrinkingCopies; ++copy) {
      scale = to_float(copy < kGrowingCopies ? Real{scale} + scale_step : Real{scale} - scale_step);
      scene_draw_copy();
      for (int corner = 0; corner < 4; ++corner) {
        for (int quad = 0; quad < 2; ++quad) {
          const Vertex &from = vertices[corner][quad];
          const Vertex &to = vertices[(corner + 1) % 4][quad];
          lines.push_back({from.sx, from.sy, to.sx, to.sy, from.color});
        }
      }
    }
    recorded.push_back(std::move(lines));
  }
  start_scene(ticks);
  return recorded;
}

void draw_floor_frame(Framebuffer &framebuffer, const std::vector<FrameLine> &lines) {
  buffer_clear(framebuffer);
  for (const FrameLine &l : lines)
    draw_line(framebuffer, l.x1, l.y1, l.x2, l.y2, l.colour);
}
