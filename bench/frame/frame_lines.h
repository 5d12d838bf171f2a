#pragma once

// The lines of the scene's own frames, recorded once, for a floor that draws what the frames draw
// without computing the scene.

#include <cstdint>
#include <vector>

#include "draw/framebuffer.h"

struct FrameLine {
  int32_t x1, y1, x2, y2;
  uint32_t colour;
};

// The first `frames` frames at a clock pinned to `ticks`, each as its 2816 lines in drawing
// order. Leaves the scene started at that clock, as a fresh run would be.
std::vector<std::vector<FrameLine>> record_frames(uint32_t ticks, int frames);

// The floor of one frame: the clear and its lines with the plain store.
void draw_floor_frame(Framebuffer &framebuffer, const std::vector<FrameLine> &lines);

// The same scene computed with the software extended type (frame_soft.cpp), where the compiler
// has the 128-bit integers it needs: 32-bit x86 has only the x87.
#if defined(__SIZEOF_INT128__)
namespace soft {
extern Framebuffer framebuffer;
void scene_init();
void scene_set_steps();
void scene_draw_frame();
}  // namespace soft
#endif
