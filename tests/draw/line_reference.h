#pragma once

// The line walk as the drawing library had it before the branch-free walk: an error term tested
// at every pixel, kept here unchanged as the reference that the library's walk must equal
// pixel for pixel.

#include <cstdint>

#include "draw/framebuffer.h"

namespace reference {

struct StorePixel {
  static void write(uint32_t &pixel, uint32_t colour) { pixel = colour; }
};

// Per-channel add saturating at 255, channel by channel.
struct AddPixel {
  static void write(uint32_t &pixel, uint32_t colour) {
    uint32_t sum = 0;
    for (int shift = 0; shift < 24; shift += 8) {
      const uint32_t channel = ((pixel >> shift) & 0xFF) + ((colour >> shift) & 0xFF);
      sum |= (channel > 255 ? 255 : channel) << shift;
    }
    pixel = sum;
  }
};

inline bool on_screen(int64_t x, int64_t y) {
  return x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight;
}

// Both endpoints on the screen: the walk stays inside their bounding box, so no pixel needs a
// bounds test and every difference fits in 32 bits.
template <class Op>
void walk_on_screen(Framebuffer &framebuffer, int32_t x1, int32_t y1, int32_t major_length,
                    int32_t minor_length, int32_t major_step, int32_t minor_step, uint32_t colour) {
  uint32_t *pixel = framebuffer + y1 * kScreenWidth + x1;
  int32_t error = 2 * minor_length - major_length;
  for (int32_t i = 0; i < major_length; ++i) {
    Op::write(*pixel, colour);
    if (error >= 0) {
      pixel += minor_step;
      error -= 2 * major_length;
    }
    pixel += major_step;
    error += 2 * minor_length;
  }
}

// Any endpoints. Only the counters whose major coordinate lands on the screen are walked (at
// most 640 of them); the walk is entered at the first of them with the minor coordinate and
// error term that the full walk would have there, so the pixels are those of the exact walk.
template <class Op>
void walk_clipped(Framebuffer &framebuffer, bool x_major, int64_t a0, int64_t b0,
                  int64_t major_length, int64_t minor_length, int64_t major_step,
                  int64_t minor_step, uint32_t colour) {
  const int64_t major_limit = x_major ? kScreenWidth : kScreenHeight;
  const int64_t minor_limit = x_major ? kScreenHeight : kScreenWidth;
  int64_t first = 0;
  int64_t last = major_length - 1;
  if (major_step > 0) {
    if (-a0 > first) first = -a0;
    if (major_limit - 1 - a0 < last) last = major_limit - 1 - a0;
  } else {
    if (a0 - (major_limit - 1) > first) first = a0 - (major_limit - 1);
    if (a0 < last) last = a0;
  }
  if (first > last) return;

  // Before counter k the walk has taken floor((2mk + M) / 2M) minor steps; m * k < 2^64.
  const uint64_t product = static_cast<uint64_t>(minor_length) * static_cast<uint64_t>(first);
  const uint64_t major = static_cast<uint64_t>(major_length);
  const int64_t rest = static_cast<int64_t>(product % major);
  const int64_t carry = 2 * rest >= major_length ? 1 : 0;
  const int64_t minor_steps = static_cast<int64_t>(product / major) + carry;
  int64_t error = 2 * (rest - carry * major_length) + 2 * minor_length - major_length;
  int64_t a = a0 + major_step * first;
  int64_t b = b0 + minor_step * minor_steps;

  for (int64_t k = first; k <= last; ++k) {
    if (b >= 0 && b < minor_limit) {
      const int64_t x = x_major ? a : b;
      const int64_t y = x_major ? b : a;
      Op::write(framebuffer[y * kScreenWidth + x], colour);
    }
    if (error >= 0) {
      b += minor_step;
      error -= 2 * major_length;
    }
    a += major_step;
    error += 2 * minor_length;
  }
}

template <class Op>
void walk(Framebuffer &framebuffer, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
          uint32_t colour) {
  const int64_t diff_x = static_cast<int64_t>(x2) - x1;
  const int64_t diff_y = static_cast<int64_t>(y2) - y1;
  const int64_t step_x = diff_x > 0 ? 1 : -1;
  const int64_t step_y = diff_y > 0 ? 1 : -1;
  const int64_t dx = diff_x < 0 ? -diff_x : diff_x;
  const int64_t dy = diff_y < 0 ? -diff_y : diff_y;
  const bool x_major = dy <= dx;
  const int64_t major_length = x_major ? dx : dy;
  const int64_t minor_length = x_major ? dy : dx;

  if (on_screen(x1, y1) && on_screen(x2, y2)) {
    const int32_t row = kScreenWidth;
    const int32_t major_step = static_cast<int32_t>(x_major ? step_x : step_y * row);
    const int32_t minor_step = static_cast<int32_t>(x_major ? step_y * row : step_x);
    walk_on_screen<Op>(framebuffer, x1, y1, static_cast<int32_t>(major_length),
                       static_cast<int32_t>(minor_length), major_step, minor_step, colour);
    Op::write(framebuffer[y2 * kScreenWidth + x2], colour);
    return;
  }
  if (major_length > 0) {
    walk_clipped<Op>(framebuffer, x_major, x_major ? x1 : y1, x_major ? y1 : x1, major_length,
                     minor_length, x_major ? step_x : step_y, x_major ? step_y : step_x, colour);
  }
  if (on_screen(x2, y2)) Op::write(framebuffer[y2 * kScreenWidth + x2], colour);
}

inline void draw_line(Framebuffer &framebuffer, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                      uint32_t colour) {
  walk<StorePixel>(framebuffer, x1, y1, x2, y2, colour);
}

inline void draw_line_add(Framebuffer &framebuffer, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                          uint32_t colour) {
  walk<AddPixel>(framebuffer, x1, y1, x2, y2, colour);
}

}  // namespace reference
