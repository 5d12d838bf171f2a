#pragma once

// The pacing's side of the presenters (present/pacing.h): one line each in the presenters'
// screen_open, screen_flip and screen_close.

#include <cstdint>

#include "platform/win32.h"

// The windowed and fullscreen presenters, on the platform's high-resolution counter (pace/).
// After a successful open: the time starts, and the schedule with the setting; the window is
// the one whose display's refresh SCREEN_FPS_DISPLAY follows.
void pacing_open(HWND window);
// First in an open presenter's screen_flip: waits for the frame's deadline.
void pacing_flip(const uint32_t *pixels);
void pacing_closed();
