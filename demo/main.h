#pragma once

// The program's main routine and what it sets up: the floating-point unit, and the clock that
// the scene reads.

#include <cstdint>

#include "exact/real.h"

// What a program asks of the demo. All zero is the demo as it always ran: unpaced, opened at its
// own size.
struct DemoOptions {
  int32_t fps;   // at most this many frames a second; 0: as fast as the machine allows
  int32_t zoom;  // the window menu's zoom (1, 2 or 4) applied right after the open; 0: none
};

// Seconds since the system started, at extended precision.
Real timer_seconds();

// Round to nearest (ties to even), all exceptions masked, and on x87 a 64-bit significand.
void fpu_setup();

// The caller's floating-point modes, where fpu_enter had to change them.
struct FpuSaved {
  uint16_t x87;  // the x87's control word (x86)
  uint32_t sse;  // SSE's control and status (x86 with SSE)
  int rounding;  // the rounding mode (elsewhere)
  bool changed;  // whether anything was set
};

// Around a frame: makes sure of fpu_setup's modes, which a display driver or a library may have
// changed since (the x87's precision, a rounding mode), setting them only where they differ, and
// gives the caller's back after it. Two reads a frame where nothing changed.
FpuSaved fpu_enter();
void fpu_leave(const FpuSaved &saved);

// The program: opens the presenter, builds the scene and shows frames, paced as the options ask
// (screen_set_fps, present/pacing.h), until the presenter ends the process; ends with status -1
// when the display cannot be opened. The options' defaults are the demo as specified: unpaced and
// at its own size.
[[noreturn]] void demo_main(const DemoOptions &options = DemoOptions{});
