#pragma once

// Pacing and time for a program's own frame loop, in every presenter; plain C.
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// The most frames a second screen_set_fps takes, and the setting that follows the display.
enum { SCREEN_FPS_MAX = 1000, SCREEN_FPS_DISPLAY = -1 };

// At most fps frames a second from here on: each screen_flip waits, sleeping, for its deadline,
// k / fps seconds after the schedule's start; a late frame goes at once and the schedule starts
// again from it, with no burst to make up the time. 0 (the default): no waiting.
// SCREEN_FPS_DISPLAY: the display's own refresh where the presenter knows it, else 60 (the page
// follows the browser's own frame callback). Taken at any time, before screen_open too, and held
// until the next call (screen_close leaves it); nothing waits while no presenter is open. Returns
// 1 when taken; 0 for anything else than 0 to SCREEN_FPS_MAX or SCREEN_FPS_DISPLAY, the setting
// then left as it was. The capture presenter never waits: its clock steps 1 / fps a frame.
int32_t screen_set_fps(int32_t fps);

// Seconds since the last successful screen_open: monotonic, to the microsecond or better on the
// system's high-resolution counter; 0 before screen_open and after screen_close. The capture
// presenter, and any presenter with TARNWEAVE_TICKS pinning the clock, count frames instead: the
// n-th screen_flip with a frame moves the time on by 1 / fps (60 while fps is 0 or
// SCREEN_FPS_DISPLAY), so a capture shows the same times on every run.
double screen_seconds(void);

#ifdef __cplusplus
}
#endif
