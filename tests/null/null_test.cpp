// Both presenters run on the null driver: what a new backend must at least do for them. Each
// binary links one presenter.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/core/core.h"
#include "present/presenter.h"

namespace {

TEST(NullDriver, APresenterOpensShowsFramesAndClosesLeavingNothingBehind) {
  std::vector<uint32_t> frame(640 * 480, 0x00336699);
  ASSERT_EQ(screen_open("Null", 640, 480), 1);
  EXPECT_NE(stand_in::program_window(), nullptr);
  EXPECT_GT(stand_in::live_objects(), 0);
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(screen_flip(frame.data()), 1);
  screen_close();
  EXPECT_EQ(stand_in::program_window(), nullptr);
  EXPECT_EQ(stand_in::live_objects(), 0);
  BOOL active = FALSE;
  ASSERT_TRUE(SystemParametersInfoA(SPI_GETSCREENSAVEACTIVE, 0, &active, 0));
  EXPECT_TRUE(active);
}

TEST(NullDriver, TheWindowsCloseEndsTheProgramWithZero) {
  std::vector<uint32_t> frame(640 * 480, 0);
  EXPECT_EXIT(
      {
        if (screen_open("Null", 640, 480) != 1) std::exit(3);
        stand_in::post(nullptr, WM_CLOSE, 0, 0);
        screen_flip(frame.data());
        std::exit(4);
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace
