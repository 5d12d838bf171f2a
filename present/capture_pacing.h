#pragma once

// The capture presenter's side of the pacing (present/pacing.h): its clock counts frames
// (present/frame_clock.h), and nothing waits.

#include <cstdint>

// After a successful open: frames_before is the count behind the first frame it writes.
void capture_pacing_open(uint32_t frames_before);
// A frame counted.
void capture_pacing_frame();
void capture_pacing_closed();
