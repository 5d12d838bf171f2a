/*
 * Produces reference frames by running demo-capture on a pinned clock and finds which of them a
 * screenshot matches. capture_frames has the program write PNGs into a temporary folder, loads
 * them through read_frame and removes the folder again. best_match then compares the resulting
 * 0x00RRGGBB pixels with a shot. tick_count_now stands apart and only reads the system clock.
 */
#include "tests/xwindow/reference.h"

#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>

#include "tests/xwindow/xsession.h"

namespace {

// The frames every build must draw come from the reference build's demo-capture where there is
// one (a sanitized one takes four times as long), else from this build's own.
const char *reference_capture() {
  const char *reference = TW_REFERENCE_CAPTURE;
  return reference[0] != '\0' && access(reference, X_OK) == 0 ? reference : TW_DEMO_CAPTURE;
}

}  // namespace

bool read_frame(const std::string &path, Frame &frame) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  std::vector<uint8_t> rgb(640 * 480 * 3);
  // The size is checked before any pixels are decoded, since the buffer holds exactly 640 x 480 x
  // 3 bytes.
  bool ok = png_image_begin_read_from_file(&image, path.c_str()) != 0 && image.width == 640 &&
            image.height == 480;
  if (ok) {
    image.format = PNG_FORMAT_RGB;
    ok = png_image_finish_read(&image, nullptr, rgb.data(), 640 * 3, nullptr) != 0;
  }
  png_image_free(&image);
  if (!ok) return false;
  frame.assign(640 * 480, 0);
  for (size_t p = 0; p < frame.size(); ++p) {
    frame[p] = (uint32_t{rgb[3 * p]} << 16) | (uint32_t{rgb[3 * p + 1]} << 8) | rgb[3 * p + 2];
  }
  return true;
}

std::vector<Frame> capture_frames(uint32_t ticks, int first, int last) {
  const std::string directory = make_temporary_folder("tw-reference");
  if (directory.empty()) return {};
  std::vector<Frame> frames;
  if (run({reference_capture(), "--ticks", std::to_string(ticks), "--frames",
           std::to_string(first) + "-" + std::to_string(last), "--out", directory},
          "") == 0) {
    for (int i = first; i <= last; ++i) {
      char path[512];
      std::snprintf(path, sizeof path, "%s/frame-%04d.png", directory.c_str(), i);
      Frame frame;
      if (!read_frame(path, frame)) {
        // One unreadable frame drops them all, so index i in a returned list is always frame first
        // + i.
        frames.clear();
        break;
      }
      frames.push_back(std::move(frame));
    }
  }
  std::filesystem::remove_all(directory);
  return frames;
}

Match best_match(const std::vector<Frame> &frames, const Frame &shot, uint32_t mask) {
  Match best{-1, INT64_MAX};
  for (size_t f = 0; f < frames.size(); ++f) {
    int64_t differing = 0;
    // Counting stops once this frame can no longer beat the best, so ties keep the earlier frame.
    // Each frame must have at least as many pixels as the shot.
    for (size_t p = 0; p < shot.size() && differing < best.differing; ++p) {
      differing += ((frames[f][p] ^ shot[p]) & mask) != 0;
    }
    if (differing < best.differing) best = {static_cast<int>(f), differing};
  }
  return best;
}

uint32_t tick_count_now() {
  timespec now{};
  clock_gettime(CLOCK_BOOTTIME, &now);
  // Computed in 64 bits, then cut to 32, so it wraps to 0 after 4294967295 ms, about 49.7 days.
  return static_cast<uint32_t>(static_cast<uint64_t>(now.tv_sec) * 1000u +
                               static_cast<uint64_t>(now.tv_nsec) / 1000000u);
}
