#pragma once

// For a program whose frames can start anywhere (demo-capture's scene repeats): the capture
// presenter is told which frame its next flip is, so that it need not be shown the frames
// before it. Kept out of capture.h: no installed program needs it.
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// The first flip after screen_open is frame `frame` (counted from 1), not frame 1; the next
// flips follow it. Called before screen_open.
void capture_start_at(uint32_t frame);

#ifdef __cplusplus
}
#endif
