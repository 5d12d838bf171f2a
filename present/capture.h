#pragma once

#include <cstdint>

// The capture presenter writes frames first_frame..last_frame (counted from 1) as
// directory/frame-NNNN.png and, after the last, ends the process with status 0 through
// screen_close. A frame that cannot be written ends it with status 1 and leaves no partial file.
struct CaptureSettings {
  uint32_t first_frame;
  uint32_t last_frame;
  const char *directory;
};

void capture_configure(const CaptureSettings &settings);

// Writes width x height pixels 0x00RRGGBB to path as an 8-bit RGB PNG, through a temporary file
// beside it that is renamed into place; false (with errno set) and nothing left behind on failure.
bool capture_write_png(const char *path, const uint32_t *pixels, int32_t width, int32_t height);
