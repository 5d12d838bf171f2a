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

// The frame loop's pacing, which the programs bring (programs/pace.h): waiting for a frame's
// deadline takes the platform's counter and sleeps, which the scene knows nothing of. start runs
// once the scene is built, with the options' fps; wait before each frame is shown. Without them
// the demo runs unpaced.
struct DemoPacing {
  void (*start)(int32_t fps);
  void (*wait)();
};

// Seconds since the system started, at extended precision.
Real timer_seconds();

// Round to nearest (ties to even), all exceptions masked, and on x87 a 64-bit significand.
void fpu_setup();

// The program: opens the presenter, builds the scene and shows frames until the presenter ends
// the process; ends with status -1 when the display cannot be opened. The defaults are the demo
// as specified: unpaced and at its own size.
[[noreturn]] void demo_main(const DemoOptions &options = DemoOptions{},
                            DemoPacing pacing = DemoPacing{});
