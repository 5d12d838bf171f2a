#pragma once

// The presenter that writes frames as PNG files instead of showing them. Plain C, like the
// presenter contract it implements.
#include <stdint.h>
#ifndef __cplusplus
#include <stdbool.h>
#endif

#ifdef __cplusplus
extern "C" {
#endif

// The capture presenter writes frames first_frame..last_frame (counted from 1) as
// directory/frame-NNNN.png and, after the last, ends the process with status 0 through
// screen_close. A frame that cannot be written ends it with status 1 and leaves no partial file;
// the directory must exist. From capture_configure (or, without it, screen_open) on, SIGINT,
// SIGTERM, SIGHUP and SIGQUIT end the process with status 128 + the signal's number, the
// temporary file of a frame being written removed.
typedef struct CaptureSettings {
  uint32_t first_frame;
  uint32_t last_frame;
  const char *directory;
} CaptureSettings;

// Settings from the program itself, called before screen_open; the directory string must outlive
// the run. A program that does not call it, because it is written for any presenter, is told
// through the environment when screen_open runs:
//   TARNWEAVE_CAPTURE_FRAMES  "N" for frames 1 to N, or "A-B" (default "1")
//   TARNWEAVE_CAPTURE_DIR     the directory (default "frames")
// A frames value that does not parse makes screen_open fail.
void capture_configure(CaptureSettings settings);

// Reads "N" (frames 1 to N) or "A-B" with 1 <= A <= B, plain decimal numbers up to UINT32_MAX;
// false, with first and last untouched, for anything else.
bool capture_parse_frames(const char *text, uint32_t *first, uint32_t *last);

// Writes width x height pixels 0x00RRGGBB to path as an 8-bit RGB PNG, through a temporary file
// beside it (path.RANDOM.part, created only where nothing of that name is, never through a link)
// that is renamed into place; false (with errno set) and nothing left behind on failure.
bool capture_write_png(const char *path, const uint32_t *pixels, int32_t width, int32_t height);

// The name the presenter's messages begin with, the program's own as the C library has it from
// the command line ("capture" where it has none); a program's own messages can begin with it too.
const char *capture_program_name(void);

#ifdef __cplusplus
}
#endif
