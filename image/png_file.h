#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

// The one PNG writer: the image library's files and the capture presenter's frames both go
// through it. Not installed.

// Writes width x height pixels 0x00RRGGBB (rows pitch pixels apart) to file as an 8-bit RGB PNG
// compressed with fixed-Huffman deflate; false when a write fails.
bool png_write_rgb(std::FILE *file, const uint32_t *pixels, uint32_t width, uint32_t height,
                   size_t pitch);

// The same into path, through a temporary file beside it (path.RANDOM.part, created only where
// nothing of that name is, never through a link) renamed into place; false (with errno set) and
// nothing left behind on failure.
bool png_file_write(const char *path, const uint32_t *pixels, uint32_t width, uint32_t height,
                    size_t pitch);

// Whether the last png_file_write failed because its temporary file was swapped for another
// before it was renamed (errno is then EEXIST).
bool png_file_replaced();

// Removes the temporary file being written, if one is: for a signal handler, and
// async-signal-safe.
void png_file_abandon();

// Proves that a file can be made beside name: makes one of a random name (name.RANDOM.part)
// and removes it; false with errno set where it cannot be made.
bool png_file_probe(const char *name);
