// The fullscreen presenter on the in-memory desktop: the mode and chain fallbacks, what a failed
// open leaves, activation, the cursor, busy flips, and the way out.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "demo/main.h"
#include "demo/scene.h"
#include "platform/headless/headless.h"
#include "present/convert.h"
#include "present/input.h"
#include "present/pacing.h"
#include "present/presenter.h"
#include "present/window.h"
#include "tests/support/frame_sizes.h"
#include "tests/support/headless_log.h"

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::StartsWith;

// Opens, flips and closes the presenter against a recording desktop, then compares the logged
// calls, the bytes on screen and the desktop's state with what is expected. Most tests follow one
// path: open the screen, deliver an activation message, flip the shared frame, read the log. The
// presenter and the desktop both keep state outside the fixture, so a test that goes through
// several cases closes and resets between them. Helpers that prepare a state clear the log,
// leaving just the calls under test. The endings that terminate the process run in a child
// process, whose exit code and error output are matched.
constexpr const char *kTitle = "Tarnweave v0.01 - Vexoid win demo(Mornick)";

// A successful open on the default desktop (640 x 480 at 32, 24 and 16 bits on offer).
const std::vector<std::string> kOpenLog = {
    // Read first: Wine switches the X screensaver off with the exclusive level.
    "SystemParametersInfoA(16, 0, data, 0)",
    "LoadLibraryExA(ddraw.dll, (nil), 0xa00)",
    "GetProcAddress(DirectDrawCreate)",
    "DirectDrawCreate(null, null)",
    std::string("RegisterClassA(") + kTitle +
        ", style=0x0, extra=0/0, instance=null, icon=(nil), cursor=null, brush=(nil), menu=null)",
    std::string("CreateWindowExA(0x0, ") + kTitle + ", " + kTitle +
        ", 0x80000000, 0, 0, 0, 0, (nil), (nil), (nil), (nil))",
    "SetCooperativeLevel(window, 0x11)",
    "SetDisplayMode(640, 480, 32)",
    "CreateSurface(size=ok, flags=0x21, caps=0x4218, 0x0, backs=2, null)",
    "GetAttachedSurface(primary, 0x4)",
    "GetPixelFormat(primary)",
    // Shown whether or not the mode changed: under Wine only a change brings it to the front.
    "ShowWindow(1)",
    "SystemParametersInfoA(17, 0, null, 0)",
    // The client size the program is told: the screen's, in the mode now in force.
    "GetSystemMetrics(0)",
    "GetSystemMetrics(1)",
};

// Restore is expected before the lock on each drawn frame, whether or not the surfaces were lost.
// The same list therefore serves an ordinary frame, a busy flip and the first frame after
// switching back.
const std::vector<std::string> kActiveFlipLog = {
    "PeekMessageA(window, 0, 0, 1)", "Restore(primary)",          "Lock(back, null, 0x1, (nil))",
    "Unlock(back, locked memory)",   "Flip(primary, null, 0x28)", "Sleep(0)",
};

// Inactive, the presenter waits for the next message rather than going round again at once.
const std::vector<std::string> kIdleFlipLog = {"PeekMessageA(window, 0, 0, 1)", "WaitMessage"};

// One pixel per element, rows packed with no padding, so row y starts at element y * 640. At
// 1,228,800 bytes it is kept in static storage rather than on the stack. Tests that need to tell a
// new frame from the one already shown refill it with another seed.
uint32_t frame[640 * 480];

// A linear congruential generator whose unsigned arithmetic wraps modulo 2^32, so a seed gives the
// same frame on each run. Seed 7 makes the first state 3429651764 (0xCC6C5534) and the first pixel
// 0x6C5534.
void fill_frame(uint32_t seed) {
  uint32_t state = seed;
  for (uint32_t &pixel : frame) {
    state = state * 1103515245u + 12345u;
    // The mask applies to the stored pixel alone. The state keeps its top byte, which the next
    // step multiplies.
    pixel = state & 0x00FFFFFFu;
  }
}

// The log expected of an open that stops at last_call: the successful log cut off after that call.
// It fits steps made once, since kOpenLog holds no repeated attempts.
std::vector<std::string> open_log_through(const std::string &last_call) {
  return log_through(kOpenLog, last_call);
}

// Rows of the screen that do not hold the frame as the converter writes it.
int32_t rows_not_showing(RowConverter converter) {
  // Sized for the widest pixel, four bytes. Narrower formats use the front of it: at 24 bits 1920
  // of the 2560 bytes are compared, and whatever lies beyond them is ignored.
  static uint8_t expected[640 * 4];
  const HeadlessScreen screen = headless_screen();
  int32_t wrong = 0;
  for (int32_t y = 0; y < 480; ++y) {
    converter(frame + y * 640, expected, 640);
    // The screen's rows are pitch bytes apart, while the frame's are 640 pixels apart. The
    // comparison stops at the last pixel, so altered pitch padding does not count as a wrong row
    // here.
    wrong += std::memcmp(screen.bytes + y * screen.pitch, expected,
                         static_cast<size_t>(640 * screen.bytes_per_pixel)) != 0;
  }
  return wrong;
}

// Holds no data of its own: the helpers act on the one presenter and the one desktop that the free
// functions share.
class Fullscreen : public ::testing::Test {
 protected:
  void SetUp() override {
    // Closing comes before the reset because a close logs calls even with nothing open
    // (DestroyWindow(none)). In the other order that line would head the new test's log and break
    // the comparisons of a whole log.
    screen_close();
    headless_reset();
    fill_frame(99);
  }
  void TearDown() override { screen_close(); }

  // For tests that start from an open screen; the calls of the open are dropped from the log. A
  // failed ASSERT here leaves this helper but not the test that called it.
  void open() {
    ASSERT_EQ(screen_open(kTitle, 640, 480), 1);
    headless_clear_log();
  }
  // Hands the message straight to the window procedure, without a flip, so the presenter's active
  // state changes and no frame is drawn. The peek takes the first queued message, so the queue
  // should be empty beforehand. The log is cleared at the end.
  void activate(WPARAM active) {
    headless_post(WM_ACTIVATEAPP, active, 0);
    MSG queued{};
    ASSERT_TRUE(PeekMessageA(&queued, nullptr, 0, 0, PM_REMOVE));
    DispatchMessageA(&queued);
    headless_clear_log();
  }
  // Unlike activate, this keeps the log, so a test can count what the message caused, and it
  // returns the window procedure's answer. EXPECT is used because ASSERT needs a function
  // returning void.
  LRESULT dispatch(UINT message, WPARAM wparam) {
    headless_post(message, wparam, 0);
    MSG queued{};
    EXPECT_TRUE(PeekMessageA(&queued, nullptr, 0, 0, PM_REMOVE));
    return DispatchMessageA(&queued);
  }
};

// Calls screen_open directly, since the fixture's open() would clear the log that is compared
// here.
TEST_F(Fullscreen, OpenTakesTheScreenInOrder) {
  EXPECT_EQ(screen_open(kTitle, 640, 480), 1);
  EXPECT_THAT(log_lines(), ElementsAreArray(kOpenLog));
  const HeadlessDisplay display = headless_display();
  EXPECT_TRUE(display.changed);
  EXPECT_EQ(display.width, 640);
  EXPECT_EQ(display.bit_count, 32u);
  EXPECT_EQ(headless_screensaver(), FALSE);
}

TEST_F(Fullscreen, OpensWhereTheSearchFlagsAreRefused) {
  headless_refuse_search_flags(true);
  EXPECT_EQ(screen_open(kTitle, 640, 480), 1);
  std::vector<std::string> expected = kOpenLog;
  // Index 2 is just after the first LoadLibraryExA line, so the second load by full path is
  // expected between the refused one and GetProcAddress. The rest of the open is unchanged.
  expected.insert(
      expected.begin() + 2,
      {"GetSystemDirectoryA(260)", "LoadLibraryExA(C:\\WINDOWS\\system32\\ddraw.dll, (nil), 0x8)"});
  EXPECT_THAT(log_lines(), ElementsAreArray(expected));
}

// One desktop's complete offer of modes and what the open should make of it. A null converter also
// marks the row as one whose open must fail.
struct ModeFallback {
  const char *name;
  // Each mode is width, height, bits per pixel, format flags, then the red, green and blue masks.
  std::vector<HeadlessMode> modes;
  std::vector<std::string> asked;  // the SetDisplayMode calls, in order
  RowConverter converter;          // what the frames come out as; none when the open fails
};

// The 800 x 600 and 1024 x 768 entries are decoys: they offer 32 bits at another size, and the
// open must not take them. The first row has red in the low byte, so a converter chosen by depth
// alone would swap red and blue.
const ModeFallback kModeFallbacks[] = {
    {"32 bits",
     {{640, 480, 32, DDPF_RGB, 0x000000FF, 0x0000FF00, 0x00FF0000}},
     {"SetDisplayMode(640, 480, 32)"},
     convert_bgr32},
    {"no 32, so 24",
     {{640, 480, 24, DDPF_RGB, 0x00FF0000, 0x0000FF00, 0x000000FF},
      {800, 600, 32, DDPF_RGB, 0x00FF0000, 0x0000FF00, 0x000000FF}},
     {"SetDisplayMode(640, 480, 32)", "SetDisplayMode(640, 480, 24)"},
     convert_rgb24},
    {"only 16, as 5-5-5 with red low",
     {{640, 480, 16, DDPF_RGB, 0x001F, 0x03E0, 0x7C00}},
     {"SetDisplayMode(640, 480, 32)", "SetDisplayMode(640, 480, 24)",
      "SetDisplayMode(640, 480, 16)"},
     convert_bgr555},
    {"no depth at 640 x 480",
     {{640, 480, 8, 0x20, 0, 0, 0}, {1024, 768, 32, DDPF_RGB, 0x00FF0000, 0x0000FF00, 0xFF}},
     {"SetDisplayMode(640, 480, 32)", "SetDisplayMode(640, 480, 24)",
      "SetDisplayMode(640, 480, 16)"},
     nullptr},
};

TEST_F(Fullscreen, TheModeFallsBackFrom32To24To16AndTheConverterFollowsTheSurface) {
  for (const ModeFallback &fallback : kModeFallbacks) {
    SCOPED_TRACE(fallback.name);
    // SetUp runs once for the whole test, so each row has to make its own clean start, with the
    // close ahead of the reset.
    screen_close();
    headless_reset();
    headless_set_display_modes(fallback.modes.data(), static_cast<int32_t>(fallback.modes.size()));
    const int32_t opened = screen_open(kTitle, 640, 480);
    EXPECT_EQ(opened, fallback.converter != nullptr ? 1 : 0);
    std::vector<std::string> asked;
    for (const std::string &line : log_lines()) {
      // rfind with position 0 can match only at the start of the line, which makes this a prefix
      // test.
      if (line.rfind("SetDisplayMode", 0) == 0) asked.push_back(line);
    }
    EXPECT_THAT(asked, ElementsAreArray(fallback.asked));
    if (opened == 0) {
      EXPECT_EQ(log_lines().back(), "SetDisplayMode(640, 480, 16)");  // nothing after it
      EXPECT_FALSE(headless_display().changed);
      continue;
    }
    activate(TRUE);
    ASSERT_EQ(screen_flip(frame), 1);
    EXPECT_EQ(rows_not_showing(fallback.converter), 0);
  }
}

// Both attempts must appear in the log: two back buffers first, then one. The frame must still
// reach the screen through the shorter chain.
TEST_F(Fullscreen, TheChainFallsBackToOneBackBufferAndNoFurther) {
  headless_set_max_back_buffers(1);
  EXPECT_EQ(screen_open(kTitle, 640, 480), 1);
  EXPECT_EQ(count_logged("CreateSurface(size=ok, flags=0x21, caps=0x4218, 0x0, backs=2"), 1);
  EXPECT_EQ(count_logged("CreateSurface(size=ok, flags=0x21, caps=0x4218, 0x0, backs=1"), 1);
  activate(TRUE);
  ASSERT_EQ(screen_flip(frame), 1);
  EXPECT_EQ(rows_not_showing(convert_rgb32), 0);

  // Neither chain: the open fails at the second attempt, with no lone primary surface tried.
  screen_close();
  headless_reset();
  headless_set_max_back_buffers(0);
  EXPECT_EQ(screen_open(kTitle, 640, 480), 0);
  const std::vector<std::string> lines = log_lines();
  // Guards the lines.end() - 2 below, which would be undefined on a shorter list.
  ASSERT_GE(lines.size(), 2u);
  EXPECT_THAT(
      std::vector<std::string>(lines.end() - 2, lines.end()),
      ElementsAre(StartsWith("CreateSurface(size=ok, flags=0x21, caps=0x4218, 0x0, backs=2"),
                  StartsWith("CreateSurface(size=ok, flags=0x21, caps=0x4218, 0x0, backs=1")));
  EXPECT_EQ(headless_live_objects(), 1);  // the DirectDraw object
}

// One call made to fail, and the state the open leaves behind. The object count and the mode are
// read before any close, because a failed open gives nothing back itself.
struct FailingStep {
  const char *name;
  HeadlessCall call;
  uint32_t occurrence;  // 0: every call
  const char *last_call;
  int32_t calls_of_it;  // how often the failing call was made
  int32_t live_objects;
  bool mode_changed;
};

// Steps with fallbacks fail at each call (occurrence 0), as otherwise the next attempt would
// succeed: three depths, two chains. Four live objects are the DirectDraw object, the primary
// surface and its two back buffers. The mode counts as changed from the first step after
// SetDisplayMode succeeded.
const FailingStep kFailingSteps[] = {
    {"library load", HeadlessCall::kLoadLibrary, 1, "LoadLibraryExA", 1, 0, false},
    {"export look-up", HeadlessCall::kGetProcAddress, 1, "GetProcAddress", 1, 0, false},
    {"DirectDrawCreate", HeadlessCall::kDirectDrawCreate, 1, "DirectDrawCreate", 1, 0, false},
    {"window", HeadlessCall::kCreateWindow, 1, "CreateWindowExA", 1, 1, false},
    {"exclusive level", HeadlessCall::kSetCooperativeLevel, 1, "SetCooperativeLevel", 1, 1, false},
    {"every display mode", HeadlessCall::kSetDisplayMode, 0, "SetDisplayMode", 3, 1, false},
    {"both chains", HeadlessCall::kCreateSurface, 0, "CreateSurface", 2, 1, true},
    {"back buffer", HeadlessCall::kGetAttachedSurface, 1, "GetAttachedSurface", 1, 4, true},
    {"pixel format", HeadlessCall::kGetPixelFormat, 1, "GetPixelFormat", 1, 4, true},
};

TEST_F(Fullscreen, EachFailingStepStopsThereReleasingNothingAndLeavingTheScreensaver) {
  for (const FailingStep &step : kFailingSteps) {
    SCOPED_TRACE(step.name);
    screen_close();
    headless_reset();
    // Off beforehand, so that a failure path switching the screensaver on would show in the check
    // below.
    headless_set_screensaver(FALSE);
    headless_fail(step.call, step.occurrence);
    EXPECT_EQ(screen_open(kTitle, 640, 480), 0);
    const std::vector<std::string> lines = log_lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_THAT(lines.back(), StartsWith(step.last_call));
    EXPECT_EQ(count_logged(step.last_call), step.calls_of_it);
    // Steps tried more than once are left out, because kOpenLog has a single line for each of
    // those calls and could not match the repeated attempts.
    if (step.calls_of_it == 1) {
      EXPECT_THAT(lines, ElementsAreArray(open_log_through(step.last_call)));
    }
    // What was made stays alive until screen_close, which does the releasing after a failed open
    // too.
    EXPECT_EQ(count_logged("Release"), 0);
    // The setting is read at the start, and left as it was.
    EXPECT_EQ(count_logged("SystemParametersInfoA(17"), 0);
    EXPECT_EQ(headless_screensaver(), FALSE);
    EXPECT_EQ(headless_live_objects(), step.live_objects);
    EXPECT_EQ(headless_display().changed, step.mode_changed);
  }
}

// An exit status keeps the low eight bits, so -1 arrives as 255. The desktop is reset and the
// failure set inside the statement, which is what the child process runs.
TEST_F(Fullscreen, DemoEndsWithMinusOneWhenAnyStepOfTheOpenFails) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const FailingStep &step : kFailingSteps) {
    SCOPED_TRACE(step.name);
    EXPECT_EXIT(
        {
          headless_reset();
          headless_fail(step.call, step.occurrence);
          demo_main();
        },
        ::testing::ExitedWithCode(255), "");
  }
}

TEST_F(Fullscreen, AFormatWithoutRgbOrConverterFailsWithTheModeChangedAndTheLevelHeld) {
  const HeadlessMode refused[] = {
      {640, 480, 32, 0, 0x00FF0000, 0x0000FF00, 0x000000FF},         // no DDPF_RGB
      {640, 480, 32, DDPF_RGB, 0x00FF0000, 0x0000FF00, 0x00000000},  // no blue mask
      {640, 480, 16, DDPF_RGB, 0x07E0, 0xF800, 0x001F},              // masks swapped
  };
  for (const HeadlessMode &mode : refused) {
    SCOPED_TRACE(mode.bit_count);
    screen_close();
    headless_reset();
    headless_set_display_modes(&mode, 1);
    EXPECT_EQ(screen_open(kTitle, 640, 480), 0);
    // The open ends here instead of trying another depth: the fallbacks answer a refused mode, not
    // a mode whose pixel format cannot be used.
    EXPECT_EQ(log_lines().back(), "GetPixelFormat(primary)");
    const HeadlessDisplay display = headless_display();
    EXPECT_TRUE(display.changed);
    EXPECT_EQ(display.width, 640);
    // This call gives up the exclusive level and belongs to the close, so a count of zero means
    // the level is still held.
    EXPECT_EQ(count_logged("SetCooperativeLevel(window, 0x8)"), 0);
  }
}

TEST_F(Fullscreen, NothingIsDrawnBeforeTheFirstActivationOrWhileInactive) {
  open();
  for (int i = 0; i < 3; ++i) {
    headless_clear_log();
    // An idle flip returns 1, as a drawn one does, so the caller cannot tell from the result that
    // nothing was shown.
    EXPECT_EQ(screen_flip(frame), 1);
    EXPECT_THAT(log_lines(), ElementsAreArray(kIdleFlipLog));
  }

  activate(TRUE);
  EXPECT_EQ(screen_flip(frame), 1);
  EXPECT_THAT(log_lines(), ElementsAreArray(kActiveFlipLog));
  EXPECT_EQ(rows_not_showing(convert_rgb32), 0);

  // Switching away: the display is another program's, and the chain is lost meanwhile.
  activate(FALSE);
  headless_lose_surfaces();
  EXPECT_EQ(screen_flip(frame), 1);
  EXPECT_THAT(log_lines(), ElementsAreArray(kIdleFlipLog));

  // Back again: the first active frame restores the chain and is shown.
  fill_frame(7);
  activate(TRUE);
  EXPECT_EQ(screen_flip(frame), 1);
  EXPECT_THAT(log_lines(), ElementsAreArray(kActiveFlipLog));
  EXPECT_EQ(rows_not_showing(convert_rgb32), 0);
}

// Paced and timed as the windowed presenter is (tests/pace): a flip first sleeps up to its
// deadline, and the time counts from the open.
TEST_F(Fullscreen, FlipsArePacedAndTimedFromTheOpen) {
  headless_set_tick_count(1000);
  ASSERT_EQ(screen_set_fps(50), 1);
  open();
  activate(TRUE);
  // At 50 frames a second a frame lasts 20 ms. The open at 1000 puts the first deadline at 1020,
  // so a flip at 1005 sleeps 15 ms, and 5 ms since the open reads as 0.005 seconds.
  headless_set_tick_count(1005);
  EXPECT_EQ(screen_flip(frame), 1);
  // The rate outlives the close and SetUp does not reset it, so it is put back before the ASSERT
  // below can leave the test. Otherwise later tests would find paced sleeps in their logs.
  screen_set_fps(0);
  ASSERT_FALSE(log_lines().empty());
  EXPECT_EQ(log_lines().front(), "Sleep(15)");
  EXPECT_DOUBLE_EQ(screen_seconds(), 0.005);
  screen_close();
  EXPECT_EQ(screen_seconds(), 0.0);
}

// The flip handles its queued messages before it decides whether to draw, so an activation still
// in the queue counts for the same frame.
TEST_F(Fullscreen, ActivationArrivingThroughThePumpStartsDrawingInThatFrame) {
  open();
  headless_post(WM_ACTIVATEAPP, TRUE, 0);
  EXPECT_EQ(screen_flip(frame), 1);
  EXPECT_EQ(count_logged("Flip(primary"), 1);
}

// Asked twice because hiding the cursor once is not enough: each WM_SETCURSOR has to be answered
// with a null cursor, and without the default procedure.
TEST_F(Fullscreen, TheCursorIsHiddenWheneverTheWindowIsAsked) {
  open();
  for (int i = 0; i < 2; ++i) {
    headless_clear_log();
    EXPECT_EQ(dispatch(WM_SETCURSOR, 0), 0);
    EXPECT_EQ(count_logged("SetCursor(null)"), 1);
    EXPECT_EQ(count_logged("DefWindowProcA"), 0);
    EXPECT_TRUE(headless_cursor_hidden());
  }
}

TEST_F(Fullscreen, ABusyFlipIsNotRetriedAndTheNextFrameReplacesIt) {
  open();
  activate(TRUE);
  headless_set_busy_flips(1);
  // A busy flip still returns 1, while a failed lock returns 0. The frame was written to the back
  // buffer but never came to the front.
  EXPECT_EQ(screen_flip(frame), 1);
  EXPECT_THAT(log_lines(), ElementsAreArray(kActiveFlipLog));  // one Flip, then on
  EXPECT_NE(rows_not_showing(convert_rgb32), 0);               // the screen shows the old buffer

  headless_clear_log();
  fill_frame(5);
  EXPECT_EQ(screen_flip(frame), 1);
  EXPECT_EQ(rows_not_showing(convert_rgb32), 0);
}

TEST_F(Fullscreen, AFailedLockDropsTheFrameWithoutFlipOrSleep) {
  open();
  activate(TRUE);
  headless_fail(HeadlessCall::kLock, 1);
  EXPECT_EQ(screen_flip(frame), 0);
  EXPECT_THAT(log_lines(), ElementsAre(StartsWith("PeekMessageA"), "Restore(primary)",
                                       "Lock(back, null, 0x1, (nil))"));
}

TEST_F(Fullscreen, KeysOtherThanEscapeReturnZeroAndOtherMessagesGoToTheDefault) {
  open();
  EXPECT_EQ(dispatch(WM_KEYDOWN, 'Q'), 0);
  EXPECT_EQ(count_logged("DefWindowProcA"), 0);
  dispatch(WM_PAINT, 0);
  dispatch(WM_SYSCOMMAND, 1026);
  EXPECT_EQ(count_logged("DefWindowProcA(0xf, 0)"), 1);
  // The log prints the message in hexadecimal and its parameter in decimal, so 1026 appears as it
  // was sent.
  EXPECT_EQ(count_logged("DefWindowProcA(0x112, 1026)"), 1);
  EXPECT_EQ(count_logged("SetWindowPos"), 0);
}

TEST_F(Fullscreen, CloseGivesBackTheModeReleasesInOrderAndOnlyWhatExists) {
  open();
  screen_close();
  // The back buffers get no Release line of their own: they go with the primary surface, and the
  // live object count below confirms it. The mode and the level are given back while the
  // DirectDraw object and the window still exist.
  EXPECT_THAT(log_lines(), ElementsAre("Release(primary)", "RestoreDisplayMode",
                                       "SetCooperativeLevel(window, 0x8)", "Release(ddraw)",
                                       "DestroyWindow(window)", "FreeLibrary",
                                       "SystemParametersInfoA(17, 1, null, 0)",
                                       // Read back: only then does Wine pass it to X.
                                       "SystemParametersInfoA(16, 0, data, 0)"));
  EXPECT_FALSE(headless_display().changed);
  EXPECT_EQ(headless_screensaver(), TRUE);
  EXPECT_EQ(headless_live_objects(), 0);

  headless_clear_log();
  // The first close forgot what it released, so a second one has nothing left to release or
  // restore.
  screen_close();
  EXPECT_THAT(log_lines(), ElementsAre("DestroyWindow(none)"));

  // After a failed open: the mode changed so far comes back, and the screensaver setting found
  // at the start of the open is given back as it was (Wine may have switched it off meanwhile).
  screen_close();
  headless_reset();
  // Set to off so that the value given back can be told from a fixed "on": the close must pass 0
  // here, where it passed 1 above.
  headless_set_screensaver(FALSE);
  headless_fail(HeadlessCall::kGetAttachedSurface, 1);
  ASSERT_EQ(screen_open(kTitle, 640, 480), 0);
  headless_clear_log();
  screen_close();
  EXPECT_THAT(log_lines(), ElementsAre("Release(primary)", "RestoreDisplayMode",
                                       "SetCooperativeLevel(window, 0x8)", "Release(ddraw)",
                                       "DestroyWindow(window)", "FreeLibrary",
                                       "SystemParametersInfoA(17, 0, null, 0)",
                                       "SystemParametersInfoA(16, 0, data, 0)"));
  EXPECT_FALSE(headless_display().changed);
  EXPECT_EQ(headless_screensaver(), FALSE);
}

// Registered inside the child process. EXPECT_EXIT matches the child's standard error, so the log
// has to be written there, after the presenter's last call.
void print_log_at_exit() {
  std::fputs(headless_log(), stderr);
  std::fprintf(stderr, "mode changed: %d\n", headless_display().changed ? 1 : 0);
}

// The loop in the child has no exit of its own, so the process ends only if screen_flip handles
// the ending message by closing and exiting. The message arrives late enough for two flips to be
// logged first. The second ending, 0x501B, has VK_ESCAPE (0x1B) as its low byte and must count as
// Escape as well.
TEST_F(Fullscreen, EscapeAndCloseGiveBackTheModeReleaseInOrderAndEndWithZero) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Ending {
    UINT message;
    WPARAM wparam;
  };
  for (const Ending ending :
       {Ending{WM_KEYDOWN, VK_ESCAPE}, Ending{WM_KEYDOWN, 0x501B}, Ending{WM_CLOSE, 0}}) {
    SCOPED_TRACE(ending.message);
    EXPECT_EXIT(
        {
          headless_reset();
          if (screen_open(kTitle, 640, 480) != 1) std::abort();
          std::atexit(print_log_at_exit);
          headless_post(WM_ACTIVATEAPP, TRUE, 0);
          headless_post_later(ending.message, ending.wparam, 0, 2);
          for (;;)
            screen_flip(frame);
        },
        ::testing::ExitedWithCode(0),
        "Flip.*Flip.*\nRelease\\(primary\\)\nRestoreDisplayMode\n"
        "SetCooperativeLevel\\(window, 0x8\\)\nRelease\\(ddraw\\)\nDestroyWindow\\(window\\)\n"
        "FreeLibrary\nSystemParametersInfoA\\(17, 1, null, 0\\)\nSystemParametersInfoA\\(16, 0, "
        "data, 0\\)\nExitProcess\\(0\\)\n"
        "mode changed: 0\n$");
  }
}

struct DisplayFormat {
  const char *name;
  HeadlessMode mode;
  RowConverter converter;
};

// The 5-6-5 and 5-5-5 rows all report 16 bits, so only the masks tell them apart: green is 0x07E0
// in one and 0x03E0 in the other. Each bgr row is its rgb row with the red and blue masks
// exchanged.
const DisplayFormat kDisplayFormats[] = {
    {"rgb32", {640, 480, 32, DDPF_RGB, 0x00FF0000, 0x0000FF00, 0x000000FF}, convert_rgb32},
    {"bgr32", {640, 480, 32, DDPF_RGB, 0x000000FF, 0x0000FF00, 0x00FF0000}, convert_bgr32},
    {"rgb24", {640, 480, 24, DDPF_RGB, 0x00FF0000, 0x0000FF00, 0x000000FF}, convert_rgb24},
    {"bgr24", {640, 480, 24, DDPF_RGB, 0x000000FF, 0x0000FF00, 0x00FF0000}, convert_bgr24},
    {"rgb565", {640, 480, 16, DDPF_RGB, 0xF800, 0x07E0, 0x001F}, convert_rgb565},
    {"bgr565", {640, 480, 16, DDPF_RGB, 0x001F, 0x07E0, 0xF800}, convert_bgr565},
    {"rgb555", {640, 480, 16, DDPF_RGB, 0x7C00, 0x03E0, 0x001F}, convert_rgb555},
    {"bgr555", {640, 480, 16, DDPF_RGB, 0x001F, 0x03E0, 0x7C00}, convert_bgr555},
};

TEST_F(Fullscreen, EveryDisplayFormatShowsExactlyTheConvertedFrameAndKeepsPitchPadding) {
  for (const DisplayFormat &format : kDisplayFormats) {
    for (const int32_t padding : {0, 20}) {
      SCOPED_TRACE(std::string(format.name) + " padding " + std::to_string(padding));
      screen_close();
      headless_reset();
      headless_set_display_modes(&format.mode, 1);
      headless_set_pitch_padding(padding);
      ASSERT_EQ(screen_open(kTitle, 640, 480), 1);
      activate(TRUE);
      // The chain is a primary surface and two back buffers, so three flips write each buffer
      // once.
      for (int i = 0; i < 3; ++i)
        ASSERT_EQ(screen_flip(frame), 1);  // round the whole chain
      EXPECT_EQ(rows_not_showing(format.converter), 0);
      const HeadlessScreen screen = headless_screen();
      const HeadlessScreen back = headless_back_buffer();
      int32_t touched = 0;
      for (int32_t y = 0; y < 480; ++y) {
        for (int32_t i = 0; i < padding; ++i) {
          // Padding starts after the last pixel, at byte 1920 of a row at 24 bits. A converter
          // writing past its 640 pixels would change the filler byte there. With padding 0 the
          // inner loop does not run.
          touched +=
              screen.bytes[y * screen.pitch + 640 * screen.bytes_per_pixel + i] != kHeadlessPadByte;
          touched +=
              back.bytes[y * back.pitch + 640 * back.bytes_per_pixel + i] != kHeadlessPadByte;
        }
      }
      EXPECT_EQ(touched, 0);
    }
  }
}

}  // namespace

namespace {

// The display mode is the frame's size: client positions are frame pixels as they are; the
// close the program answers, and the same bad arguments as the windowed presenter.
class FullscreenInput : public Fullscreen {
 protected:
  // The close-reported setting is separate from the open screen and survives a close, so it is put
  // back here. Left on, it would keep the tests that expect Escape to end the process from ending.
  void TearDown() override {
    Fullscreen::TearDown();
    screen_set_close_reported(0);
  }
};

TEST_F(FullscreenInput, ThePointerIsTheFramesPixelAndInactivityLetsGo) {
  open();
  EXPECT_EQ(screen_active(), 0);  // until the first activation, as drawing is
  headless_post(WM_ACTIVATEAPP, TRUE, 0);
  // The position is packed with y in the high word and x in the low one: 479 * 65536 + 639 =
  // 31392383, the frame's bottom right pixel.
  headless_post(WM_MOUSEMOVE, MK_LBUTTON, (LPARAM{479} << 16) | 639);
  headless_post(WM_LBUTTONDOWN, MK_LBUTTON, (LPARAM{479} << 16) | 639);
  headless_post(WM_KEYDOWN, 'W', 1);
  EXPECT_EQ(screen_flip(frame), 1);
  int32_t x = 0, y = 0, width = 0, height = 0;
  screen_mouse(&x, &y);
  screen_client_size(&width, &height);
  EXPECT_EQ(x, 639);
  EXPECT_EQ(y, 479);
  EXPECT_EQ(width, 640);
  EXPECT_EQ(height, 480);
  EXPECT_EQ(screen_active(), 1);
  EXPECT_EQ(screen_key_pressed('W'), 1);
  EXPECT_EQ(screen_button_pressed(SCREEN_BUTTON_LEFT), 1);
  EXPECT_EQ(count_logged("GetClientRect"), 0);  // no window to measure: the mode is the size

  // No key-up or button-up message is posted: losing activation alone must release what was held,
  // or the key and button would stay down.
  headless_post(WM_ACTIVATEAPP, FALSE, 0);
  EXPECT_EQ(screen_flip(frame), 1);
  EXPECT_EQ(screen_key_released('W'), 1);
  EXPECT_EQ(screen_button_released(SCREEN_BUTTON_LEFT), 1);
}

TEST_F(FullscreenInput, WithTheCloseReportedEscapeAndCloseComeBack) {
  screen_set_close_reported(1);
  open();
  headless_post(WM_ACTIVATEAPP, TRUE, 0);
  headless_post(WM_KEYDOWN, VK_ESCAPE, 1);
  EXPECT_EQ(screen_flip(frame), 1);
  EXPECT_EQ(screen_key_pressed(SCREEN_KEY_ESCAPE), 1);
  // Escape comes back as an ordinary key press. WM_CLOSE is what raises the request, and the
  // program then closes the screen itself.
  EXPECT_EQ(screen_close_requested(), 0);
  headless_post(WM_CLOSE, 0, 0);
  EXPECT_EQ(screen_flip(frame), 1);
  EXPECT_EQ(screen_close_requested(), 1);
  EXPECT_EQ(count_logged("ExitProcess"), 0);
  screen_close();
  EXPECT_EQ(headless_display().changed, false);
  EXPECT_EQ(headless_live_objects(), 0);
}

TEST_F(FullscreenInput, BadArgumentsAreRefusedOrIgnored) {
  EXPECT_EQ(screen_open(nullptr, 640, 480), 0);
  // The longest title taken is 255 bytes: 256 is refused here, and 255 opens below.
  EXPECT_EQ(screen_open(std::string(256, 't').c_str(), 640, 480), 0);
  EXPECT_EQ(screen_flip(frame), 0);  // before any open
  EXPECT_STREQ(headless_log(), "");
  // Sizes no presenter shows are refused before anything is made, the screensaver not asked.
  for (const FrameSize &size : kRefusedFrameSizes) {
    SCOPED_TRACE(size.name);
    EXPECT_EQ(screen_open(kTitle, size.width, size.height), 0);
    EXPECT_STREQ(headless_log(), "");
  }
  ASSERT_EQ(screen_open(std::string(255, 't').c_str(), 640, 480), 1);
  headless_post(WM_ACTIVATEAPP, TRUE, 0);
  headless_clear_log();
  // A null frame is refused, yet the queued activation is still handled, so the screen becomes
  // active while nothing is locked.
  EXPECT_EQ(screen_flip(nullptr), 0);
  EXPECT_EQ(screen_active(), 1);
  EXPECT_EQ(count_logged("Lock"), 0);
}

// The window's functions on the exclusive screen: a caption (the task bar's), the pointer shown
// at the program's asking, the screen always covered, no zoom; nothing before the open.
TEST_F(Fullscreen, TheWindowsFunctionsAnswerForAScreenAlwaysCovered) {
  EXPECT_EQ(screen_set_title("early"), 0);
  EXPECT_EQ(screen_show_cursor(1), 0);
  EXPECT_EQ(screen_set_fullscreen(1), 0);
  open();
  EXPECT_EQ(screen_set_title("caption \xE2\x9C\x93"), 1);
  EXPECT_EQ(count_logged("SetWindowTextA(caption \xE2\x9C\x93)"), 1);
  // 0xC3 begins a two-byte UTF-8 sequence and nothing follows it, so the title is refused, while
  // the complete three-byte character above is accepted.
  EXPECT_EQ(screen_set_title("\xC3"), 0);
  EXPECT_EQ(screen_zoom(2), 0);
  EXPECT_EQ(screen_set_fullscreen(1), 1);
  EXPECT_EQ(screen_set_fullscreen(0), 0);
  dispatch(WM_SETCURSOR, 0);
  EXPECT_TRUE(headless_cursor_hidden());  // hidden by default
  // Showing the cursor takes effect at once, without waiting for a WM_SETCURSOR, and the next such
  // message must not hide it again.
  EXPECT_EQ(screen_show_cursor(1), 1);
  EXPECT_FALSE(headless_cursor_hidden());
  dispatch(WM_SETCURSOR, 0);
  EXPECT_FALSE(headless_cursor_hidden());
  EXPECT_EQ(screen_show_cursor(0), 1);
  EXPECT_TRUE(headless_cursor_hidden());
  screen_close();
  EXPECT_EQ(screen_set_title("late"), 0);
}

}  // namespace
