#include "present/capture.h"

#if defined(TW_CAPTURE_LIBPNG)
#include <png.h>
#else
#include "present/png_stored.h"
#endif

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "present/presenter.h"

namespace {

constexpr int32_t kMaxPixels = 640 * 480;

struct CaptureState {
  bool configured;
  CaptureSettings settings;
  int32_t width, height;
  uint32_t frame;
  uint8_t rgb[kMaxPixels * 3];
};

CaptureState state;

// A plain decimal number up to UINT32_MAX, the whole of [text, end).
bool parse_number(const char *text, const char *end, uint64_t &value) {
  if (text == end) return false;
  value = 0;
  for (const char *c = text; c != end; ++c) {
    if (*c < '0' || *c > '9') return false;
    value = value * 10 + static_cast<uint64_t>(*c - '0');
    if (value > UINT32_MAX) return false;
  }
  return true;
}

// A program that never configured the presenter is told through the environment.
bool settings_from_environment(CaptureSettings &settings) {
  settings = CaptureSettings{1, 1, "frames"};
  const char *frames = std::getenv("TARNWEAVE_CAPTURE_FRAMES");
  if (frames != nullptr &&
      !capture_parse_frames(frames, &settings.first_frame, &settings.last_frame)) {
    std::fprintf(stderr, "capture: TARNWEAVE_CAPTURE_FRAMES is not N or A-B: %s\n", frames);
    return false;
  }
  const char *directory = std::getenv("TARNWEAVE_CAPTURE_DIR");
  if (directory != nullptr && *directory != '\0') settings.directory = directory;
  return true;
}

}  // namespace

void capture_configure(CaptureSettings settings) {
  state.settings = settings;
  state.configured = true;
}

bool capture_parse_frames(const char *text, uint32_t *first, uint32_t *last) {
  const char *end = text + std::strlen(text);
  const char *dash = std::strchr(text, '-');
  uint64_t a = 1, b = 0;
  if (dash == nullptr) {
    if (!parse_number(text, end, b)) return false;
  } else if (!parse_number(text, dash, a) || !parse_number(dash + 1, end, b)) {
    return false;
  }
  if (a == 0 || b < a) return false;
  *first = static_cast<uint32_t>(a);
  *last = static_cast<uint32_t>(b);
  return true;
}

bool capture_write_png(const char *path, const uint32_t *pixels, int32_t width, int32_t height) {
  if (width <= 0 || height <= 0 || width > kMaxPixels / height) {
    errno = EINVAL;
    return false;
  }
  const int32_t count = width * height;
  for (int32_t i = 0; i < count; ++i) {
    state.rgb[3 * i + 0] = static_cast<uint8_t>(pixels[i] >> 16);
    state.rgb[3 * i + 1] = static_cast<uint8_t>(pixels[i] >> 8);
    state.rgb[3 * i + 2] = static_cast<uint8_t>(pixels[i]);
  }

  char temporary[4096];
  if (std::snprintf(temporary, sizeof temporary, "%s.part", path) >= int{sizeof temporary}) {
    errno = ENAMETOOLONG;
    return false;
  }
  std::FILE *file = std::fopen(temporary, "wb");
  if (file == nullptr) return false;

#if defined(TW_CAPTURE_LIBPNG)
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGB;
  const bool encoded =
      png_image_write_to_stdio(&image, file, 0, state.rgb, width * 3, nullptr) != 0;
#else
  const bool encoded = png_write_stored(file, state.rgb, static_cast<uint32_t>(width),
                                        static_cast<uint32_t>(height));
#endif
  const int saved = errno;
  const bool flushed = std::fflush(file) == 0 && std::ferror(file) == 0;
  const bool closed = std::fclose(file) == 0;
#if defined(_WIN32)
  // Windows' rename does not replace a file: a frame written again replaces the old one.
  if (encoded && flushed && closed) std::remove(path);
#endif
  if (!encoded || !flushed || !closed || std::rename(temporary, path) != 0) {
    const int error = encoded ? errno : (saved != 0 ? saved : EIO);
    std::remove(temporary);
    errno = error;
    return false;
  }
  return true;
}

int32_t screen_open(const char *, int32_t width, int32_t height) {
  if (width <= 0 || height <= 0 || width > kMaxPixels / height) return 0;
  if (!state.configured && !settings_from_environment(state.settings)) return 0;
  state.width = width;
  state.height = height;
  state.frame = 0;
  return 1;
}

int32_t screen_flip(const uint32_t *pixels) {
  const CaptureSettings &settings = state.settings;
  ++state.frame;
  if (state.frame >= settings.first_frame) {
    char path[4096];
    std::snprintf(path, sizeof path, "%s/frame-%04u.png", settings.directory,
                  static_cast<unsigned>(state.frame));
    if (!capture_write_png(path, pixels, state.width, state.height)) {
      std::fprintf(stderr, "capture: cannot write %s: %s\n", path, std::strerror(errno));
      std::exit(1);
    }
  }
  if (state.frame >= settings.last_frame) {
    screen_close();
    std::exit(0);
  }
  return 1;
}

// Frames are written at their own size: there is nothing to zoom.
void screen_zoom(int32_t) {}

void screen_close() {}
