#pragma once

// Frames of demo-capture to compare real windows with.

#include <cstdint>
#include <string>
#include <vector>

using Frame = std::vector<uint32_t>;  // 640 x 480 pixels 0x00RRGGBB

// Frames first..last (by default 1..360, every angle once) with the clock pinned at ticks; empty
// on failure.
std::vector<Frame> capture_frames(uint32_t ticks, int first = 1, int last = 360);

// The frame that a screenshot shows best, with the count of pixels that differ from it once
// both keep only the display's channel bits (mask, e.g. 0xF8FCF8 for 5-6-5).
struct Match {
  int frame;  // index into the frames, -1 if none
  int64_t differing;
};
Match best_match(const std::vector<Frame> &frames, const Frame &shot, uint32_t mask);

// A 640 x 480 PNG file's pixels, read through libpng; false when it is none.
bool read_frame(const std::string &path, Frame &frame);

// Milliseconds since boot as GetTickCount gives them.
uint32_t tick_count_now();
