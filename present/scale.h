#pragma once

// Where the frame is shown inside a client area: the scale modes' arithmetic, shared by the
// windowed presenter's blit and the pointer's mapping so that the two always agree.

#include <cstdint>

struct PictureRect {
  int32_t x, y, width, height;
};

// The picture of a frame_width x frame_height frame in a client area of client_width x
// client_height under SCREEN_SCALE_* mode, in client coordinates. Empty (width or height 0) for
// an empty client area or frame.
PictureRect picture_rect(int32_t mode, int32_t frame_width, int32_t frame_height,
                         int32_t client_width, int32_t client_height);
