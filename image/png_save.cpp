/*
 * Checks the caller's pixels and dimensions before the shared PNG writer gets them; the image
 * functions answer with a status code, the capture one with a bool and errno.
 */
#include <cerrno>

#include "image/image.h"
#include "image/png_file.h"
#include "present/capture.h"

namespace {

// Must pass before the casts to unsigned below, where a width of -1 would become 4294967295. Pitch
// counts pixels, so 99 for a width of 100 is refused, since rows would overlap.
int32_t check(const uint32_t *pixels, int32_t width, int32_t height, int32_t pitch) {
  if (pixels == nullptr || width < 1 || height < 1 || pitch < width) return IMAGE_ERROR_ARGUMENT;
  if (width > IMAGE_MAX_SIDE || height > IMAGE_MAX_SIDE) return IMAGE_ERROR_TOO_LARGE;
  return IMAGE_OK;
}

}  // namespace

int32_t image_save_png_pixels(const char *path, const uint32_t *pixels, int32_t width,
                              int32_t height, int32_t pitch) {
  if (path == nullptr) return IMAGE_ERROR_ARGUMENT;
  const int32_t status = check(pixels, width, height, pitch);
  if (status != IMAGE_OK) return status;
  // On IMAGE_ERROR_WRITE, errno still holds the cause the writer set.
  return png_file_write(path, pixels, static_cast<uint32_t>(width), static_cast<uint32_t>(height),
                        static_cast<size_t>(pitch))
             ? IMAGE_OK
             : IMAGE_ERROR_WRITE;
}

int32_t image_save_png(const char *path, PixelView view) {
  return image_save_png_pixels(path, view.pixels, view.width, view.height, view.pitch);
}

// The capture presenter's writer, here so that a program can link it beside any presenter.
bool capture_write_png(const char *path, const uint32_t *pixels, int32_t width, int32_t height) {
  // Rows are packed, so width doubles as the pitch. A side that is too large also ends as EINVAL
  // here.
  if (path == nullptr || check(pixels, width, height, width) != IMAGE_OK) {
    errno = EINVAL;
    return false;
  }
  return png_file_write(path, pixels, static_cast<uint32_t>(width), static_cast<uint32_t>(height),
                        static_cast<size_t>(width));
}
