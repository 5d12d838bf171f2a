#include "present/scale.h"

#include "present/window.h"

namespace {

// The frame scaled to the largest size that fits with its aspect kept, rounded to the nearest
// pixel along the axis that does not touch the client's edges: exact in 64-bit integers.
PictureRect aspect_kept(int64_t frame_width, int64_t frame_height, int64_t client_width,
                        int64_t client_height) {
  int64_t width = client_width, height = client_height;
  if (client_width * frame_height <= client_height * frame_width) {
    height = (2 * client_width * frame_height + frame_width) / (2 * frame_width);
  } else {
    width = (2 * client_height * frame_width + frame_height) / (2 * frame_height);
  }
  return {static_cast<int32_t>((client_width - width) / 2),
          static_cast<int32_t>((client_height - height) / 2), static_cast<int32_t>(width),
          static_cast<int32_t>(height)};
}

}  // namespace

PictureRect picture_rect(int32_t mode, int32_t frame_width, int32_t frame_height,
                         int32_t client_width, int32_t client_height) {
  if (client_width <= 0 || client_height <= 0 || frame_width <= 0 || frame_height <= 0) {
    return {0, 0, 0, 0};
  }
  if (mode == SCREEN_SCALE_WHOLE) {
    const int32_t across = client_width / frame_width, down = client_height / frame_height;
    const int32_t factor = across < down ? across : down;
    if (factor >= 1) {
      const int64_t width = int64_t{factor} * frame_width, height = int64_t{factor} * frame_height;
      return {static_cast<int32_t>((client_width - width) / 2),
              static_cast<int32_t>((client_height - height) / 2), static_cast<int32_t>(width),
              static_cast<int32_t>(height)};
    }
  } else if (mode != SCREEN_SCALE_ASPECT) {
    return {0, 0, client_width, client_height};
  }
  return aspect_kept(frame_width, frame_height, client_width, client_height);
}
