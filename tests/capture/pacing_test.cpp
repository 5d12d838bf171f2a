// The capture presenter's time counts frames at the rate asked and never waits, so every run of
// a capture, and a capture that starts further on, shows each frame at the same time.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "present/capture.h"
#include "present/capture_program.h"
#include "present/input.h"
#include "present/pacing.h"
#include "present/presenter.h"

namespace {

namespace fs = std::filesystem;

class CapturePacing : public testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("tw-capture-pacing-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    where = dir.string();
    screen_set_close_reported(1);
    capture_start_at(1);
  }
  void TearDown() override {
    screen_close();
    screen_set_close_reported(0);
    screen_set_fps(0);
    capture_start_at(1);
    fs::remove_all(dir);
  }

  fs::path dir;
  std::string where;
  const uint32_t frame[12] = {};
};

TEST_F(CapturePacing, EachFrameMovesTheTimeOnByOneOverTheRate) {
  capture_configure(CaptureSettings{1, 100, where.c_str()});
  EXPECT_EQ(screen_seconds(), 0.0);
  ASSERT_EQ(screen_set_fps(30), 1);
  ASSERT_EQ(screen_open("pacing", 4, 3), 1);
  EXPECT_EQ(screen_seconds(), 0.0);
  for (int i = 0; i < 3; ++i)
    ASSERT_EQ(screen_flip(frame), 1);
  EXPECT_DOUBLE_EQ(screen_seconds(), 0.1);
  screen_flip(nullptr);  // no frame: no time
  EXPECT_DOUBLE_EQ(screen_seconds(), 0.1);
  // Unpaced and the display's rate count at 60; a refused setting changes nothing.
  EXPECT_EQ(screen_set_fps(SCREEN_FPS_MAX + 1), 0);
  ASSERT_EQ(screen_set_fps(SCREEN_FPS_DISPLAY), 1);
  for (int i = 0; i < 6; ++i)
    ASSERT_EQ(screen_flip(frame), 1);
  EXPECT_DOUBLE_EQ(screen_seconds(), 0.2);
  screen_close();
  EXPECT_EQ(screen_seconds(), 0.0);
}

// Frames 31 to 32 at 30 frames a second: the first is drawn at 1 s, as in a capture from 1.
TEST_F(CapturePacing, ACaptureThatStartsFurtherOnShowsTheSameTimes) {
  capture_configure(CaptureSettings{31, 32, where.c_str()});
  capture_start_at(31);
  ASSERT_EQ(screen_set_fps(30), 1);
  ASSERT_EQ(screen_open("pacing", 4, 3), 1);
  EXPECT_DOUBLE_EQ(screen_seconds(), 1.0);
  ASSERT_EQ(screen_flip(frame), 1);
  EXPECT_DOUBLE_EQ(screen_seconds(), 31.0 / 30);  // frame 32's
}

}  // namespace
