#pragma once

// What demo-capture asks of the capture presenter beyond capture.h: to start its frames further
// on, as its scene repeats, and to prove a directory writable. Kept out of capture.h, which is
// installed: no other program needs them.
#include <stdint.h>
#ifndef __cplusplus
#include <stdbool.h>
#endif

#ifdef __cplusplus
extern "C" {
#endif

// The first flip after screen_open is frame `frame` (counted from 1), not frame 1; the next
// flips follow it. Called before screen_open.
void capture_start_at(uint32_t frame);

// Proves that files can be made in directory: makes one of a random name there, only where
// nothing of that name is and never through a link, and removes it, and only it. False, with
// errno set, where it cannot be made; nothing else in the directory is touched.
bool capture_probe_directory(const char *directory);

#ifdef __cplusplus
}
#endif
