// The capture presenter in this process, for a program that answers the close: the last frame
// asks for it instead of ending the process; nothing is ever pressed; bad arguments.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>

#include "present/capture.h"
#include "present/capture_program.h"
#include "present/input.h"
#include "present/presenter.h"
#include "present/window.h"
#include "tests/support/frame_sizes.h"

namespace {

namespace fs = std::filesystem;

std::set<std::string> listing(const fs::path &dir) {
  std::set<std::string> names;
  for (const fs::directory_entry &entry : fs::directory_iterator(dir))
    names.insert(entry.path().filename().string());
  return names;
}

TEST(CaptureClose, TheLastFrameAsksForTheCloseAndNothingIsWrittenAfterIt) {
  const fs::path dir = fs::temp_directory_path() / ("tw-capture-close-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string where = dir.string();
  screen_set_close_reported(1);
  capture_configure(CaptureSettings{1, 2, where.c_str()});
  ASSERT_EQ(screen_open("close", 4, 3), 1);
  const uint32_t frame[12] = {0x00FF0000};

  EXPECT_EQ(screen_flip(nullptr), 0);  // no frame: none counted, none written
  EXPECT_TRUE(listing(dir).empty());
  EXPECT_EQ(screen_flip(frame), 1);
  EXPECT_EQ(screen_close_requested(), 0);
  EXPECT_EQ(screen_flip(frame), 1);
  EXPECT_EQ(screen_close_requested(), 1);
  EXPECT_EQ(screen_flip(frame), 0);
  EXPECT_EQ(listing(dir), (std::set<std::string>{"frame-0001.png", "frame-0002.png"}));

  // Nothing pressed, the program never put aside, the frame's size for a client area.
  for (const int32_t key : {int32_t{'A'}, int32_t{SCREEN_KEY_ESCAPE}}) {
    EXPECT_EQ(screen_key_held(key) | screen_key_pressed(key) | screen_key_released(key), 0);
  }
  EXPECT_EQ(screen_button_held(SCREEN_BUTTON_LEFT), 0);
  EXPECT_STREQ(screen_text(), "");
  EXPECT_EQ(screen_wheel(), 0);
  EXPECT_EQ(screen_active(), 1);
  int32_t width = 0, height = 0;
  screen_client_size(&width, &height);
  EXPECT_EQ(width, 4);
  EXPECT_EQ(height, 3);
  // No window: nothing to name, zoom, point at or cover; the scale is kept, never resized.
  EXPECT_EQ(screen_set_title("title"), 0);
  EXPECT_EQ(screen_show_cursor(0), 0);
  EXPECT_EQ(screen_set_fullscreen(1), 0);
  EXPECT_EQ(screen_zoom(2), 0);
  EXPECT_EQ(screen_set_scale(SCREEN_SCALE_ASPECT), 1);
  EXPECT_EQ(screen_set_scale(5), 0);
  EXPECT_EQ(screen_resized(), 0);
  screen_set_scale(SCREEN_SCALE_STRETCH);
  screen_close();
  screen_set_close_reported(0);
  fs::remove_all(dir);
}

// A program that starts its frames further on: the first flip is the frame it names.
TEST(CaptureClose, TheFirstFlipIsTheFrameTheProgramStartsAt) {
  const fs::path dir = fs::temp_directory_path() / ("tw-capture-start-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string where = dir.string();
  screen_set_close_reported(1);
  capture_configure(CaptureSettings{4294967294u, 4294967295u, where.c_str()});
  capture_start_at(4294967294u);
  ASSERT_EQ(screen_open("start", 4, 3), 1);
  const uint32_t frame[12] = {};
  EXPECT_EQ(screen_flip(frame), 1);
  EXPECT_EQ(screen_flip(frame), 1);
  EXPECT_EQ(screen_close_requested(), 1);
  EXPECT_EQ(listing(dir), (std::set<std::string>{"frame-4294967294.png", "frame-4294967295.png"}));
  screen_close();
  screen_set_close_reported(0);
  capture_start_at(1);
  fs::remove_all(dir);
}

TEST(CaptureClose, TitlesAreTakenAsTheOtherPresentersTakeThem) {
  capture_configure(CaptureSettings{1, 1, "."});
  EXPECT_EQ(screen_open(nullptr, 4, 3), 0);
  EXPECT_EQ(screen_open(std::string(256, 't').c_str(), 4, 3), 0);
  const uint32_t frame[12] = {};
  EXPECT_EQ(screen_flip(frame), 0);  // not open: nothing written
  EXPECT_EQ(screen_open(std::string(255, 't').c_str(), 4, 3), 1);
  screen_close();
}

TEST(CaptureClose, SizesAreTakenAsTheOtherPresentersTakeThemUpToItsPixels) {
  capture_configure(CaptureSettings{1, 1, "."});
  for (const FrameSize &size : kRefusedFrameSizes) {
    SCOPED_TRACE(size.name);
    EXPECT_EQ(screen_open("sizes", size.width, size.height), 0);
  }
  // Its own limit within them: 640 x 480 pixels, of any shape.
  for (const FrameSize &size : {FrameSize{"smallest", 1, 1}, FrameSize{"the demo's", 640, 480},
                                FrameSize{"widest", SCREEN_MAX_FRAME_SIDE, 75}}) {
    SCOPED_TRACE(size.name);
    EXPECT_EQ(screen_open("sizes", size.width, size.height), 1);
    screen_close();
  }
  EXPECT_EQ(screen_open("sizes", 641, 480), 0);
  EXPECT_EQ(screen_open("sizes", SCREEN_MAX_FRAME_SIDE, 76), 0);
}

}  // namespace
