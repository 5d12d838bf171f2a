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

// The program: opens the presenter, builds the scene and shows frames, paced as the options ask
// (pace/pace.h), until the presenter ends the process; ends with status -1 when the display
// cannot be opened. The options' defaults are the demo as specified: unpaced and at its own size.
[[noreturn]] void demo_main(const DemoOptions &options = DemoOptions{});
