// The core's one line for a refusal of the display or its loss, whichever driver gives the
// reason.

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/core/report.h"

namespace {

using stand_in::report_lost;
using stand_in::report_refusal;

TEST(Report, OnlyTheFirstRefusalIsSaidInOneLine) {
  EXPECT_EXIT(
      {
        const bool before = stand_in::refusal_reported();
        report_refusal("cannot make a window on the %s display: %s", "test", "no reason");
        report_refusal("cannot draw into the window on the test display: again");
        std::exit(!before && stand_in::refusal_reported() ? 0 : 2);
      },
      ::testing::ExitedWithCode(0),
      "^core_tests: cannot make a window on the test display: no reason\n$");
}

TEST(Report, TheLostDisplayIsOneLineAndItsStatus) {
  EXPECT_EXIT(report_lost({"lost the connection to the X display \"", nullptr, "\""}),
              ::testing::ExitedWithCode(stand_in::kDisplayLostStatus),
              "^core_tests: lost the connection to the X display \"\"\n$");
}

}  // namespace
