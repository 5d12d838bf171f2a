#pragma once

// The frame sizes every presenter's screen_open refuses at once, whatever it could show: sides
// below 1 and beyond SCREEN_MAX_FRAME_SIDE, the ends of int32 among them.

#include <cstdint>

#include "present/presenter.h"

struct FrameSize {
  const char *name;
  int32_t width, height;
};

inline constexpr FrameSize kRefusedFrameSizes[] = {
    {"no width", 0, 480},
    {"no height", 640, 0},
    {"negative width", -1, 480},
    {"negative height", 640, -1},
    {"both negative", -640, -480},
    {"both INT32_MIN", INT32_MIN, INT32_MIN},
    {"one wider than the most", SCREEN_MAX_FRAME_SIDE + 1, 1},
    {"one taller than the most", 1, SCREEN_MAX_FRAME_SIDE + 1},
    {"INT32_MAX wide", INT32_MAX, 1},
    {"INT32_MAX tall", 1, INT32_MAX},
};
