// What every driver must do under both presenters, one table of cases run on each driver that
// runs inside the test's process (TW_DRIVER names it; each binary links one driver and one
// presenter). What a case needs of the display beyond the platform's calls comes through the
// driver's probe (probe.h); a driver that lacks it skips the case and says what it lacks. The
// desktop drivers' cases run as real programs: sdl's on Xvfb and weston in tests/xwindow, the
// page's in Chromium in tests/web.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/core/core.h"
#include "platform/core/report.h"
#include "present/input.h"
#include "present/presenter.h"
#include "tests/conformance/probe.h"

namespace {

constexpr int32_t kWidth = 640, kHeight = 480;

// A frame in which every pixel differs from its neighbours and no channel is constant.
std::vector<uint32_t> pattern() {
  std::vector<uint32_t> frame(size_t(kWidth) * kHeight);
  for (size_t i = 0; i < frame.size(); ++i)
    frame[i] = uint32_t(i * 2654435761u) & 0xFFFFFF;
  return frame;
}

bool open() {
  return screen_open("Conformance", kWidth, kHeight) == 1;
}

// Flips until the program ends, which the case's EXPECT_EXIT wants with status 0.
[[noreturn]] void flip_until_ended() {
  const std::vector<uint32_t> frame(size_t(kWidth) * kHeight, 0);
  for (int i = 0; i < 100; ++i)
    screen_flip(frame.data());
  std::exit(4);
}

void opens_shows_frames_and_closes_leaving_nothing() {
  const std::vector<uint32_t> frame = pattern();
  BOOL found = FALSE;
  ASSERT_TRUE(SystemParametersInfoA(SPI_GETSCREENSAVEACTIVE, 0, &found, 0));
  ASSERT_TRUE(open());
  EXPECT_NE(stand_in::program_window(), nullptr);
  EXPECT_GT(stand_in::live_objects(), 0);
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(screen_flip(frame.data()), 1);
  screen_close();
  EXPECT_EQ(stand_in::program_window(), nullptr);
  EXPECT_EQ(stand_in::live_objects(), 0);
  BOOL left = !found;
  ASSERT_TRUE(SystemParametersInfoA(SPI_GETSCREENSAVEACTIVE, 0, &left, 0));
  EXPECT_EQ(left, found) << "the screensaver is not left as it was found";
}

void shows_the_frame_it_is_given() {
  const std::vector<uint32_t> frame = pattern();
  ASSERT_TRUE(open());
  if (driver_probe.activate != nullptr) driver_probe.activate();
  ASSERT_EQ(screen_flip(frame.data()), 1);
  std::vector<uint32_t> shown;
  int32_t width = 0, height = 0;
  ASSERT_TRUE(driver_probe.shown(shown, width, height));
  if (!TW_ZOOM_OFFERED && (width != kWidth || height != kHeight)) {
    screen_close();
    GTEST_SKIP() << "the display offers no " << kWidth << " x " << kHeight << " mode (it shows "
                 << width << " x " << height << ")";
  }
  ASSERT_EQ(width, kWidth);
  ASSERT_EQ(height, kHeight);
  size_t differ = 0;
  for (size_t i = 0; i < frame.size(); ++i)
    differ += shown[i] != frame[i] ? 1 : 0;
  EXPECT_EQ(differ, 0u) << "pixels shown otherwise than given";
  screen_close();
}

// Opens, does what the user or the display does, and flips until the program ends: it must end
// as `ended` says, having said what matches `said` on its error stream.
template <typename Doing, typename Ended>
void expect_ending(Doing doing, Ended ended, const char *said) {
  EXPECT_EXIT(
      {
        if (!open()) std::exit(3);
        doing();
        flip_until_ended();
      },
      ended, said);
}

void escape_ends_the_program_with_zero() {
  expect_ending([] { driver_probe.key(VK_ESCAPE); }, testing::ExitedWithCode(0), "");
}

void the_windows_close_ends_the_program_with_zero() {
  expect_ending(driver_probe.close, testing::ExitedWithCode(0), "");
}

// Where the driver takes the quit signals, through the window's close; the in-memory desktop
// leaves them to the process's defaults, as the capture presenter, which runs on it, must.
void quit_signals_end_the_program() {
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    SCOPED_TRACE(testing::Message() << "signal " << signal_number);
    const auto ended = [signal_number](int status) {
      return driver_probe.quit_by_signal ? WIFSIGNALED(status) && WTERMSIG(status) == signal_number
                                         : WIFEXITED(status) && WEXITSTATUS(status) == 0;
    };
    expect_ending([signal_number] { raise(signal_number); }, ended, "");
  }
}

void a_key_reaches_the_input_state() {
  const std::vector<uint32_t> frame(size_t(kWidth) * kHeight, 0);
  ASSERT_TRUE(open());
  driver_probe.key('A');
  ASSERT_EQ(screen_flip(frame.data()), 1);
  EXPECT_TRUE(screen_key_pressed('A'));
  EXPECT_TRUE(screen_key_released('A'));
  EXPECT_FALSE(screen_key_held('A'));
  EXPECT_FALSE(screen_key_pressed('B'));
  screen_close();
}

void the_pointer_reaches_the_input_state() {
  const std::vector<uint32_t> frame(size_t(kWidth) * kHeight, 0);
  ASSERT_TRUE(open());
  if (driver_probe.activate != nullptr) driver_probe.activate();
  // The first frame shown, the fullscreen presenter's mode in force and its window active.
  ASSERT_EQ(screen_flip(frame.data()), 1);
  driver_probe.click(123, 45);
  ASSERT_EQ(screen_flip(frame.data()), 1);
  int32_t x = -1, y = -1;
  screen_mouse(&x, &y);
  // A window larger than the frame (a display without the frame's mode) shows it scaled to fit:
  // the point is then the frame pixel shown there, to within the scaling's rounding.
  RECT client{};
  ASSERT_TRUE(GetClientRect(stand_in::handle_of(stand_in::program_window()), &client));
  const int32_t width = client.right - client.left, height = client.bottom - client.top;
  const bool scaled = width > kWidth || height > kHeight;
  EXPECT_NEAR(x, scaled ? 123 * kWidth / width : 123, scaled ? 1 : 0) << width << " x " << height;
  EXPECT_NEAR(y, scaled ? 45 * kHeight / height : 45, scaled ? 1 : 0) << width << " x " << height;
  EXPECT_TRUE(screen_button_pressed(SCREEN_BUTTON_LEFT));
  EXPECT_TRUE(screen_button_released(SCREEN_BUTTON_LEFT));
  EXPECT_FALSE(screen_button_pressed(SCREEN_BUTTON_RIGHT));
  screen_close();
}

// In a process of its own: a driver may refuse every later open of the process once it has
// said why.
void a_refused_open_says_one_line_and_leaves_nothing() {
  EXPECT_EXIT(
      {
        driver_probe.refuse();
        const int32_t opened = screen_open("Conformance", kWidth, kHeight);
        screen_close();
        if (opened != 0) std::exit(3);
        if (stand_in::live_objects() != 0 || stand_in::program_window() != nullptr) std::exit(4);
        std::exit(0);
      },
      testing::ExitedWithCode(0), "^[^\n]+\n$");
}

void a_lost_display_ends_the_program_with_one_line() {
  expect_ending(driver_probe.lose, testing::ExitedWithCode(stand_in::kDisplayLostStatus),
                "^[^\n]+\n$");
}

// The program's window has a client area of twice the frame's size.
void expect_the_second_zoom() {
  RECT client{};
  ASSERT_TRUE(GetClientRect(stand_in::handle_of(stand_in::program_window()), &client));
  EXPECT_EQ(client.right - client.left, 2 * kWidth);
  EXPECT_EQ(client.bottom - client.top, 2 * kHeight);
}

// The window menu's zooms: the driver places the window for a client area twice the frame's.
void a_zoom_sizes_the_client_area() {
  const std::vector<uint32_t> frame(size_t(kWidth) * kHeight, 0);
  ASSERT_TRUE(open());
  ASSERT_EQ(screen_flip(frame.data()), 1);
  ASSERT_EQ(screen_zoom(2), 1);
  ASSERT_EQ(screen_flip(frame.data()), 1);
  expect_the_second_zoom();
  screen_close();
}

// The window menu's chooser: the core's, shown by the driver's two hooks; a key there picks the
// second zoom, which the presenter makes.
void the_choosers_keys_pick_a_zoom() {
  const std::vector<uint32_t> frame(size_t(kWidth) * kHeight, 0);
  ASSERT_TRUE(open());
  ASSERT_EQ(screen_flip(frame.data()), 1);
  const WPARAM keys[] = {VK_DOWN, VK_RETURN};
  driver_probe.choose(keys, 2);
  ASSERT_EQ(screen_flip(frame.data()), 1);
  ASSERT_EQ(screen_flip(frame.data()), 1);
  expect_the_second_zoom();
  screen_close();
}

enum class Needs { kNothing, kShown, kKey, kClose, kClick, kRefusal, kZoom, kChooser, kLoss };

struct Case {
  const char *name;
  Needs needs;
  void (*run)();
};

const Case kCases[] = {
    {"OpensShowsFramesAndClosesLeavingNothing", Needs::kNothing,
     opens_shows_frames_and_closes_leaving_nothing},
    {"ShowsTheFrameItIsGiven", Needs::kShown, shows_the_frame_it_is_given},
    {"EscapeEndsTheProgramWithZero", Needs::kKey, escape_ends_the_program_with_zero},
    {"TheWindowsCloseEndsTheProgramWithZero", Needs::kClose,
     the_windows_close_ends_the_program_with_zero},
    {"QuitSignalsEndTheProgram", Needs::kNothing, quit_signals_end_the_program},
    {"AKeyReachesTheInputState", Needs::kKey, a_key_reaches_the_input_state},
    {"ThePointerReachesTheInputState", Needs::kClick, the_pointer_reaches_the_input_state},
    {"ARefusedOpenSaysOneLineAndLeavesNothing", Needs::kRefusal,
     a_refused_open_says_one_line_and_leaves_nothing},
    {"AZoomSizesTheClientArea", Needs::kZoom, a_zoom_sizes_the_client_area},
    {"TheChoosersKeysPickAZoom", Needs::kChooser, the_choosers_keys_pick_a_zoom},
    {"ALostDisplayEndsTheProgramWithOneLine", Needs::kLoss,
     a_lost_display_ends_the_program_with_one_line},
};

// What the driver lacks for a case, or nullptr when it has it.
const char *lacking(Needs needs) {
  switch (needs) {
    case Needs::kNothing:
      return nullptr;
    case Needs::kShown:
      return driver_probe.shown != nullptr ? nullptr : "a screen that can be read back";
    case Needs::kKey:
      return driver_probe.key != nullptr ? nullptr : "keys at the display";
    case Needs::kClose:
      return driver_probe.close != nullptr ? nullptr : "a close at the display";
    case Needs::kClick:
      return driver_probe.click != nullptr ? nullptr : "a pointer at the display";
    case Needs::kRefusal:
      return driver_probe.refuse != nullptr ? nullptr : "a display that refuses an open";
    case Needs::kZoom:
      return TW_ZOOM_OFFERED ? nullptr : "a zoom (the presenter has none)";
    case Needs::kChooser:
      return !TW_ZOOM_OFFERED                 ? "a window menu (the presenter has none)"
             : driver_probe.choose != nullptr ? nullptr
                                              : "the chooser's keys given in process";
    case Needs::kLoss:
      return driver_probe.lose != nullptr ? nullptr : "a display that can be lost in process";
  }
  return "an unknown capability";
}

class OnTheDriver : public testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    if (const char *what = lacking(GetParam().needs)) {
      GTEST_SKIP() << "the " << TW_DRIVER << " driver lacks " << what;
    }
    if (driver_probe.start != nullptr) driver_probe.start();
  }
};

TEST_P(OnTheDriver, Passes) {
  GetParam().run();
}

INSTANTIATE_TEST_SUITE_P(Table, OnTheDriver, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case> &info) { return info.param.name; });

TEST(DriverTable, HasEveryRequiredHook) {
  EXPECT_EQ(stand_in::missing_hook(platform_driver), nullptr);
}

// The core's check at the start names the first required hook a table lacks.
TEST(DriverTable, AMissingRequiredHookIsNamed) {
  using stand_in::Driver;
  const struct {
    const char *name;
    void (*clear)(Driver &);
  } kRequired[] = {
      {"tick_count", [](Driver &d) { d.tick_count = nullptr; }},
      {"counter", [](Driver &d) { d.counter = nullptr; }},
      {"counter_frequency", [](Driver &d) { d.counter_frequency = nullptr; }},
      {"display_available", [](Driver &d) { d.display_available = nullptr; }},
      {"screen_size", [](Driver &d) { d.screen_size = nullptr; }},
      {"screensaver_get", [](Driver &d) { d.screensaver_get = nullptr; }},
      {"screensaver_set", [](Driver &d) { d.screensaver_set = nullptr; }},
      {"surface_create", [](Driver &d) { d.surface_create = nullptr; }},
      {"surface_release", [](Driver &d) { d.surface_release = nullptr; }},
      {"blit", [](Driver &d) { d.blit = nullptr; }},
  };
  for (const auto &hook : kRequired) {
    Driver table = platform_driver;
    hook.clear(table);
    const char *missing = stand_in::missing_hook(table);
    ASSERT_NE(missing, nullptr) << hook.name;
    EXPECT_STREQ(missing, hook.name);
  }
  // An optional hook left out is no fault.
  Driver table = platform_driver;
  table.flip = nullptr, table.pump = nullptr, table.trace = nullptr;
  EXPECT_EQ(stand_in::missing_hook(table), nullptr);
}

}  // namespace
