// The windowed presenter on the in-memory desktop: what it makes, in which order, what it gives
// back, and what reaches the screen.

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
#include "platform/core/core.h"
#include "platform/headless/headless.h"
#include "present/convert.h"
#include "present/presenter.h"
#include "tests/support/headless_log.h"

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// Drives screen_open, screen_flip, screen_zoom and screen_close against an in-memory platform and
// checks the calls they log, the objects left alive, the screensaver setting and the pixels on the
// simulated screen. The fixture closes the presenter and resets the platform around a test, and
// tests that loop over a table repeat that pair themselves. Faults, formats and folders are set
// after the reset and before the open they are meant to affect. Window messages reach the
// presenter either through dispatch() or through the pump inside screen_flip. Endings that leave
// the process run as death tests in a child, which prints its log as it exits.
constexpr const char *kTitle = "Tarnweave v0.01 - Vexoid win demo(Mornick)";
// The system command Windows sends for the close button, SC_CLOSE.
constexpr WPARAM kSysCommandClose = 0xF060;

bool logged(const std::string &prefix) {
  return count_logged(prefix) > 0;
}

// The log of a successful open on the default desktop (1024 x 768, 32-bit): every object in the
// order of creation, the screensaver read and switched off last.
const std::vector<std::string> kOpenLog = {
    "LoadLibraryExA(ddraw.dll, (nil), 0xa00)",
    "GetProcAddress(DirectDrawCreate)",
    "DirectDrawCreate(null, null)",
    "GetModuleHandleA(null)",
    "LoadIconA(program, IDI_MAIN)",
    "LoadCursorA(IDC_ARROW)",
    std::string("RegisterClassA(") + kTitle +
        ", style=0x3, extra=0/0, instance=program, icon=(nil), cursor=arrow, brush=(nil), "
        "menu=null)",
    "AdjustWindowRect(0, 0, 640, 480, 0xcf0000, 0)",
    "GetSystemMetrics(0)",
    "GetSystemMetrics(1)",
    std::string("CreateWindowExA(0x0, ") + kTitle + ", " + kTitle +
        ", 0xcf0000, 184, 124, 656, 519, (nil), (nil), (nil), (nil))",
    "ShowWindow(1)",
    "GetSystemMenu(0)",
    "AppendMenuA(0x0, 1025, Zoom 1 x 1)",
    "AppendMenuA(0x0, 1026, Zoom 2 x 2)",
    "AppendMenuA(0x0, 1028, Zoom 4 x 4)",
    "SetCooperativeLevel(window, 0x8)",
    "CreateSurface(size=ok, flags=0x1, caps=0x4200, 0x0, null)",
    "CreateSurface(size=ok, flags=0x7, caps=0x40, 640x480, null)",
    "CreateClipper(0x0, null)",
    "SetHWnd(0x0, window)",
    "SetClipper(primary, clipper)",
    "GetPixelFormat(primary)",
    "SystemParametersInfoA(16, 0, data, 0)",
    "SystemParametersInfoA(17, 0, null, 0)",
};

// The screensaver line is missing here because its value depends on the setting found at open; the
// test that uses this list appends it.
const std::vector<std::string> kCloseLog = {
    "Release(offscreen)", "Release(primary)",
    "RestoreDisplayMode", "SetCooperativeLevel(window, 0x8)",
    "Release(ddraw)",     "DestroyWindow(window)",
    "FreeLibrary",
};

// Shared by the tests and not cleared between them, so a test that compares pixels fills it first.
// At 640 * 480 * 4 = 1,228,800 bytes it would also be a large thing to keep on the stack.
uint32_t frame[640 * 480];

// Pixels with every channel value and the top byte set now and then: the converters must
// drop it where the format says so.
void fill_frame() {
  // A fixed seed gives the same pixels on every run, so a mismatch can be reproduced.
  uint32_t state = 12345;
  for (uint32_t &pixel : frame) {
    // Unsigned arithmetic wraps modulo 2^32, which this generator relies on; a signed type would
    // overflow.
    state = state * 1103515245u + 12345u;
    // Bit 8 of the state decides whether the top byte stays. The first state is 0xD3DC167E, whose
    // bit 8 is clear, so the first pixel becomes 0x00DC167E.
    pixel = state & ((state & 0x100) != 0 ? 0xFFFFFFFFu : 0x00FFFFFFu);
  }
}

// SetUp runs once per test, not once per table row. A loop that needs a fresh desktop for a row
// must call screen_close() and then headless_reset() itself, or the row inherits the window,
// faults and log of the one before.
class Windowed : public ::testing::Test {
 protected:
  // The presenter lives in module storage: a close empties it, then the desktop starts afresh.
  void SetUp() override {
    // Closing has to come first: the presenter still holds objects made on the old desktop, and
    // they must be given back before that desktop is reset.
    screen_close();
    headless_reset();
  }
  void TearDown() override { screen_close(); }

  // Leaves an empty log, so a test sees just the calls that follow the open. A failed ASSERT in
  // here returns from this helper alone; the calling test goes on.
  void open() {
    ASSERT_EQ(screen_open(kTitle, 640, 480), 1);
    headless_clear_log();
  }

  // Pumps one queued message through the window procedure, as screen_flip's pump does, and
  // gives its result. Also usable after a failed open, where screen_flip must not run.
  LRESULT dispatch(UINT message, WPARAM wparam) {
    // Expects an empty queue: with an older message waiting, that one would be taken instead. The
    // two platform calls below add a PeekMessageA and a DispatchMessageA line to the log, which
    // the exact log expectations count in.
    headless_post(message, wparam, 0);
    MSG queued{};
    EXPECT_TRUE(PeekMessageA(&queued, nullptr, 0, 0, PM_REMOVE));
    return DispatchMessageA(&queued);
  }
};

// The expected position centres the outer window on the screen: (1024 - 656) / 2 = 184 and (768 -
// 519) / 2 = 124, rounded down.
TEST_F(Windowed, OpenMakesEverythingInOrderAndSwitchesTheScreensaverOffLast) {
  EXPECT_EQ(screen_open(kTitle, 640, 480), 1);
  EXPECT_THAT(log_lines(), ElementsAreArray(kOpenLog));
  EXPECT_EQ(headless_screensaver(), FALSE);
  // The client area is the frame's size, so frames go one to one.
  const RECT client = headless_client_rect();
  EXPECT_EQ(client.right - client.left, 640);
  EXPECT_EQ(client.bottom - client.top, 480);
}

// One way for the open to fail. The log must end with the failing call itself, and live_objects
// counts what had been made by then.
struct FailingStep {
  const char *name;
  HeadlessCall call;
  // Counts from 1: the offscreen surface is the second CreateSurface, so failing it takes
  // occurrence 2. Elsewhere 0 makes every such call fail.
  uint32_t occurrence;
  const char *last_call;  // the failing call: nothing may follow it
  // The DirectDraw object, primary surface, offscreen surface and clipper count one apiece as they
  // are made. A failing second CreateSurface therefore leaves 2, and a failure after the clipper
  // exists leaves 4.
  int32_t live_objects;
};

// Each failing step stops the open right there.
const FailingStep kFailingSteps[] = {
    {"library load", HeadlessCall::kLoadLibrary, 1, "LoadLibraryExA", 0},
    {"export look-up", HeadlessCall::kGetProcAddress, 1, "GetProcAddress", 0},
    {"DirectDrawCreate", HeadlessCall::kDirectDrawCreate, 1, "DirectDrawCreate", 0},
    {"window", HeadlessCall::kCreateWindow, 1, "CreateWindowExA", 1},
    {"cooperative level", HeadlessCall::kSetCooperativeLevel, 1, "SetCooperativeLevel", 1},
    {"primary surface", HeadlessCall::kCreateSurface, 1, "CreateSurface(size=ok, flags=0x1", 1},
    {"offscreen surface", HeadlessCall::kCreateSurface, 2, "CreateSurface(size=ok, flags=0x7", 2},
    {"clipper", HeadlessCall::kCreateClipper, 1, "CreateClipper", 3},
    {"clipper window", HeadlessCall::kSetHWnd, 1, "SetHWnd", 4},
    {"clipper attachment", HeadlessCall::kSetClipper, 1, "SetClipper", 4},
    {"pixel format", HeadlessCall::kGetPixelFormat, 1, "GetPixelFormat", 4},
};

// Expected log of an open that stops at last_call, that line included. Both surfaces log as
// CreateSurface, so the table's prefixes go on to the flags to tell them apart.
std::vector<std::string> open_log_through(const std::string &last_call) {
  return log_through(kOpenLog, last_call);
}

// The screensaver is read and switched off in the last two lines of a full open, after each of
// these steps, so no failed open may have touched it. What was already made stays alive until
// screen_close.
TEST_F(Windowed, EachFailingStepStopsThereReleasingNothingAndLeavingTheScreensaver) {
  for (const FailingStep &step : kFailingSteps) {
    SCOPED_TRACE(step.name);
    // With one value alone, code that forced the setting to that value would go unnoticed.
    for (const BOOL screensaver : {FALSE, TRUE}) {
      screen_close();
      headless_reset();
      headless_set_screensaver(screensaver);
      headless_fail(step.call, step.occurrence);
      EXPECT_EQ(screen_open(kTitle, 640, 480), 0);
      EXPECT_THAT(log_lines(), ElementsAreArray(open_log_through(step.last_call)));
      EXPECT_EQ(headless_live_objects(), step.live_objects);
      EXPECT_EQ(headless_screensaver(), screensaver);
    }
  }
}

// One system folder and loader fault, with the log expected from them. On failure the log must
// match loading in full; on success it is compared over that length.
struct LoaderCase {
  const char *name;
  std::string system_directory;
  HeadlessCall fault;  // kCount: none
  uint32_t occurrence;
  std::vector<std::string> loading;  // the log up to DirectDrawCreate's look-up, or all of it
  int32_t opened;
};

// The longest folder that fits the 260-byte buffer: 249 characters, plus 10 for "\ddraw.dll", plus
// the terminating null make exactly 260. Defined ahead of kLoaderCases because objects in one
// source file are initialised in order and the table copies these strings.
const std::string kLongFolder = "C:\\" + std::string(246, 'w');  // 249 characters
// 250 characters: the full path would need 261 bytes, one more than there is. The folder itself
// still fits, so this tests the check on the joined path, while the doubled folder of 500
// characters tests the one on the folder's own length.
const std::string kTooLongFolder = kLongFolder + "w";

// On a loader that refuses the search flags: never a bare name, only the system folder's copy by
// its full path, and a folder that leaves no room for the file name is not cut short.
const LoaderCase kLoaderCases[] = {
    {"system folder",
     kHeadlessSystemDirectory,
     HeadlessCall::kCount,
     0,
     {"LoadLibraryExA(ddraw.dll, (nil), 0xa00)", "GetSystemDirectoryA(260)",
      "LoadLibraryExA(C:\\WINDOWS\\system32\\ddraw.dll, (nil), 0x8)",
      "GetProcAddress(DirectDrawCreate)"},
     1},
    {"a folder that just fits",
     kLongFolder,
     HeadlessCall::kCount,
     0,
     {"LoadLibraryExA(ddraw.dll, (nil), 0xa00)", "GetSystemDirectoryA(260)",
      "LoadLibraryExA(" + kLongFolder + "\\ddraw.dll, (nil), 0x8)",
      "GetProcAddress(DirectDrawCreate)"},
     1},
    {"a folder one character too long",
     kTooLongFolder,
     HeadlessCall::kCount,
     0,
     {"LoadLibraryExA(ddraw.dll, (nil), 0xa00)", "GetSystemDirectoryA(260)"},
     0},
    {"a folder longer than the buffer",
     kTooLongFolder + kTooLongFolder,
     HeadlessCall::kCount,
     0,
     {"LoadLibraryExA(ddraw.dll, (nil), 0xa00)", "GetSystemDirectoryA(260)"},
     0},
    {"no system folder",
     kHeadlessSystemDirectory,
     HeadlessCall::kGetSystemDirectory,
     1,
     {"LoadLibraryExA(ddraw.dll, (nil), 0xa00)", "GetSystemDirectoryA(260)"},
     0},
    {"no ddraw.dll in the system folder",
     kHeadlessSystemDirectory,
     HeadlessCall::kLoadLibrary,
     2,
     {"LoadLibraryExA(ddraw.dll, (nil), 0xa00)", "GetSystemDirectoryA(260)",
      "LoadLibraryExA(C:\\WINDOWS\\system32\\ddraw.dll, (nil), 0x8)"},
     0},
};

// A refused first load must lead to the folder query and a second load by full path, or to failure
// with nothing created.
TEST_F(Windowed, WhereTheSearchFlagsAreRefusedDirectDrawComesFromTheSystemFolderByFullPath) {
  for (const LoaderCase &loader : kLoaderCases) {
    SCOPED_TRACE(loader.name);
    screen_close();
    headless_reset();
    headless_refuse_search_flags(true);
    headless_set_system_directory(loader.system_directory.c_str());
    // The refused first load counts as an occurrence, so the missing system copy is set up by
    // failing LoadLibraryExA number 2.
    if (loader.fault != HeadlessCall::kCount) headless_fail(loader.fault, loader.occurrence);
    EXPECT_EQ(screen_open(kTitle, 640, 480), loader.opened);
    std::vector<std::string> lines = log_lines();
    if (loader.opened == 1) {
      // Cuts off the rest of a successful open, which the open test covers. If the log were
      // shorter than expected, resize would pad it with empty strings and the comparison would
      // fail rather than read past the end.
      lines.resize(loader.loading.size());
    } else {
      EXPECT_EQ(headless_live_objects(), 0);
      EXPECT_EQ(headless_screensaver(), TRUE);
    }
    EXPECT_THAT(lines, ElementsAreArray(loader.loading));
  }
}

struct RefusedFormat {
  const char *name;
  DWORD flags, bit_count, red, green, blue;
};

// Rows differ from usable formats in a single respect where possible: the second has the right
// masks but no flag, the third has the 5-5-5 masks at 15 bits instead of 16, the fourth lacks just
// the blue mask, and the last has the 5-6-5 masks with red and green exchanged.
const RefusedFormat kRefusedFormats[] = {
    {"palette-indexed, no DDPF_RGB", 0x20, 8, 0, 0, 0},
    {"RGB masks without DDPF_RGB", 0, 32, 0x00FF0000, 0x0000FF00, 0x000000FF},
    {"15 bits", DDPF_RGB, 15, 0x7C00, 0x03E0, 0x001F},
    {"24 bits without a blue mask", DDPF_RGB, 24, 0x00FF0000, 0x0000FF00, 0},
    {"swapped 5-6-5 masks", DDPF_RGB, 16, 0x07E0, 0xF800, 0x001F},
};

// GetPixelFormat itself succeeds here, and it is the format it returns that stops the open. The
// log therefore ends at the same line as when the call fails.
TEST_F(Windowed, AFormatWithoutRgbOrConverterFailsWithTheWindowShown) {
  for (const RefusedFormat &format : kRefusedFormats) {
    SCOPED_TRACE(format.name);
    screen_close();
    headless_reset();
    headless_set_display_format(format.flags, format.bit_count, format.red, format.green,
                                format.blue);
    EXPECT_EQ(screen_open(kTitle, 640, 480), 0);
    EXPECT_THAT(log_lines(), ElementsAreArray(open_log_through("GetPixelFormat")));
    EXPECT_EQ(headless_screensaver(), TRUE);
  }
}

// The parent sees 255 because an exit status keeps the low eight bits of -1.
TEST_F(Windowed, DemoEndsWithMinusOneWhenAnyStepOfTheOpenFails) {
  // This style starts the test binary afresh for the child instead of continuing in a forked copy,
  // so the child runs the test from its beginning up to the statement.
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

TEST_F(Windowed, CloseReleasesInOrderAndGivesBackTheScreensaverFoundAtOpen) {
  for (const BOOL screensaver : {TRUE, FALSE}) {
    SCOPED_TRACE(screensaver);
    screen_close();
    headless_reset();
    headless_set_screensaver(screensaver);
    open();
    screen_close();
    std::vector<std::string> expected = kCloseLog;
    expected.push_back("SystemParametersInfoA(17, " + std::to_string(screensaver) + ", null, 0)");
    // Read back: only then does Wine hand the setting to the X display.
    expected.push_back("SystemParametersInfoA(16, 0, data, 0)");
    EXPECT_THAT(log_lines(), ElementsAreArray(expected));
    EXPECT_EQ(headless_screensaver(), screensaver);
    EXPECT_EQ(headless_live_objects(), 0);

    // A second close finds nothing to release and nothing recorded to give back.
    headless_clear_log();
    screen_close();
    EXPECT_THAT(log_lines(), ElementsAre("DestroyWindow(none)"));
    EXPECT_EQ(headless_screensaver(), screensaver);
  }
}

// Teardown follows what exists. With the DirectDraw object and window made but no surface, the
// surface releases drop out; the screensaver line drops out too, since the open never got as far
// as reading it.
TEST_F(Windowed, CloseAfterAFailedOpenReleasesOnlyWhatExistsAndLeavesTheScreensaver) {
  headless_fail(HeadlessCall::kCreateSurface, 1);
  ASSERT_EQ(screen_open(kTitle, 640, 480), 0);
  headless_clear_log();
  screen_close();
  EXPECT_THAT(log_lines(), ElementsAre("RestoreDisplayMode", "SetCooperativeLevel(window, 0x8)",
                                       "Release(ddraw)", "DestroyWindow(window)", "FreeLibrary"));
  EXPECT_EQ(headless_screensaver(), TRUE);

  // Before anything was made, only the window destruction runs, on no window at all.
  screen_close();
  headless_reset();
  headless_fail(HeadlessCall::kLoadLibrary, 1);
  ASSERT_EQ(screen_open(kTitle, 640, 480), 0);
  headless_clear_log();
  screen_close();
  // No RestoreDisplayMode or SetCooperativeLevel: both need the DirectDraw object, which a failed
  // library load never yields.
  EXPECT_THAT(log_lines(), ElementsAre("DestroyWindow(none)"));
}

// A failed read does not fail the open. Without a known value to give back later, the presenter
// must not switch the screensaver off either.
TEST_F(Windowed, AnUnreadableScreensaverSettingIsLeftAlone) {
  headless_fail(HeadlessCall::kScreensaverQuery, 1);
  EXPECT_EQ(screen_open(kTitle, 640, 480), 1);
  EXPECT_FALSE(logged("SystemParametersInfoA(17"));
  headless_clear_log();
  screen_close();
  // The shorter prefix covers reading as well as writing the setting; the log was cleared, so it
  // speaks for the close alone.
  EXPECT_FALSE(logged("SystemParametersInfoA"));
  EXPECT_EQ(headless_screensaver(), TRUE);
}

// The expected factor is the low three bits of the id: 1026 gives 2, 1031 and 1039 give 7, and
// 1024 and 1032 give 0, an empty window at the screen's centre. The outer size is 656 x 519 times
// the factor and the position is half the remaining space rounded down, so factor 2 on a 1024-wide
// screen gives (1024 - 1312) / 2 = -144.
struct ZoomCase {
  WPARAM id;
  int32_t screen_width, screen_height;
  const char *placement;  // the SetWindowPos call
};

// The frame and caption measured at open are 16 x 39 (656 x 519 around 640 x 480): a zoom of f
// asks for a client area of exactly f x 640 by f x 480 inside them. After the placement the
// presenter reads back the client area it got: the in-memory desktop gives every size asked
// for, so nothing is placed again.
const ZoomCase kZoomCases[] = {
    {1025, 1024, 768, "SetWindowPos((nil), 184, 124, 656, 519, 0x4)"},
    {1026, 1024, 768, "SetWindowPos((nil), -136, -116, 1296, 999, 0x4)"},
    {1028, 1024, 768, "SetWindowPos((nil), -776, -596, 2576, 1959, 0x4)"},
    {1026, 1293, 2000, "SetWindowPos((nil), -2, 500, 1296, 999, 0x4)"},  // -3 halves to -2
    {1027, 2000, 1600, "SetWindowPos((nil), 32, 60, 1936, 1479, 0x4)"},
    {1031, 1024, 768, "SetWindowPos((nil), -1736, -1316, 4496, 3399, 0x4)"},
    {1024, 1024, 768, "SetWindowPos((nil), 504, 364, 16, 39, 0x4)"},  // no client area
    {1032, 1024, 768, "SetWindowPos((nil), 504, 364, 16, 39, 0x4)"},
    {1039, 1024, 768, "SetWindowPos((nil), -1736, -1316, 4496, 3399, 0x4)"},
};

TEST_F(Windowed, ZoomCommandsGiveAClientAreaOfTheFactorTimesTheFrameCentred) {
  for (const ZoomCase &zoom : kZoomCases) {
    SCOPED_TRACE(zoom.id);
    screen_close();
    headless_reset();
    open();
    // The screen is read at the moment of the zoom.
    headless_set_screen_size(zoom.screen_width, zoom.screen_height);
    EXPECT_EQ(dispatch(WM_SYSCOMMAND, zoom.id), 0);
    EXPECT_THAT(log_lines(),
                ElementsAre(::testing::StartsWith("PeekMessageA"),
                            ::testing::StartsWith("DispatchMessageA(0x112"), "GetSystemMetrics(0)",
                            "GetSystemMetrics(1)", zoom.placement, "GetClientRect"));
  }
}

// The command line's zoom is the menu entry's, taken straight after the open.
TEST_F(Windowed, ScreenZoomDoesWhatTheMenuEntryDoes) {
  for (const ZoomCase &zoom : {kZoomCases[0], kZoomCases[1], kZoomCases[2], kZoomCases[5]}) {
    SCOPED_TRACE(zoom.id);
    screen_close();
    headless_reset();
    open();
    headless_clear_log();
    EXPECT_EQ(screen_zoom(static_cast<int32_t>(zoom.id & 7)), 1);
    EXPECT_THAT(log_lines(), ElementsAre("GetSystemMetrics(0)", "GetSystemMetrics(1)",
                                         zoom.placement, "GetClientRect"));
  }
}

// Any whole factor while the zoomed picture stays within SCREEN_MAX_ZOOMED_SIDE each way (the
// larger side decides); nothing at all for the others, or without a window.
TEST_F(Windowed, ScreenZoomTakesEveryFactorThatFitsAndRefusesTheRest) {
  EXPECT_EQ(screen_zoom(2), 0);  // before the open
  struct Factor {
    int32_t width, height, factor, result;
  };
  const Factor kFactors[] = {
      {640, 480, 25, 1},        {640, 480, 26, 0}, {640, 480, 0, 0},  {640, 480, -3, 0},
      {640, 480, INT32_MAX, 0}, {200, 4096, 4, 1}, {200, 4096, 5, 0},
  };
  for (const Factor &f : kFactors) {
    SCOPED_TRACE(testing::Message() << f.width << "x" << f.height << " zoom " << f.factor);
    screen_close();
    headless_reset();
    ASSERT_EQ(screen_open(kTitle, f.width, f.height), 1);
    headless_clear_log();
    EXPECT_EQ(screen_zoom(f.factor), f.result);
    EXPECT_EQ(count_logged("SetWindowPos"), f.result);
    if (f.result == 1) {
      const RECT client = headless_client_rect();
      EXPECT_EQ(client.right - client.left, f.factor * f.width);
      EXPECT_EQ(client.bottom - client.top, f.factor * f.height);
    }
  }
  screen_close();
  EXPECT_EQ(screen_zoom(1), 0);  // after the close
}

// A system that caps the window near the screen's size (Windows, Wine) gives Zoom 4 x 4 less
// than asked: the window is then centred again for the size it got, not left where the full
// size would have been centred, almost wholly off the screen.
TEST_F(Windowed, AZoomTheSystemCapsIsCentredForTheSizeItGot) {
  open();
  headless_set_max_window_size(1036, 780);
  headless_clear_log();
  EXPECT_EQ(dispatch(WM_SYSCOMMAND, 1028), 0);
  EXPECT_THAT(log_lines(),
              ElementsAre(::testing::StartsWith("PeekMessageA"),
                          ::testing::StartsWith("DispatchMessageA(0x112"), "GetSystemMetrics(0)",
                          "GetSystemMetrics(1)", "SetWindowPos((nil), -776, -596, 2576, 1959, 0x4)",
                          "GetClientRect", "SetWindowPos((nil), -6, -6, 1036, 780, 0x4)"));
  const RECT placed = headless_window_rect();
  EXPECT_EQ(placed.left, -6);
  EXPECT_EQ(placed.top, -6);
  EXPECT_EQ(placed.right, 1030);
  EXPECT_EQ(placed.bottom, 774);
  // A size that fits is placed once, as asked.
  headless_clear_log();
  dispatch(WM_SYSCOMMAND, 1025);
  EXPECT_THAT(log_lines(), ::testing::Contains("SetWindowPos((nil), 184, 124, 656, 519, 0x4)"));
  EXPECT_EQ(count_logged("SetWindowPos"), 1);
}

TEST_F(Windowed, ZoomOneAfterZoomTwoBringsBackTheOpeningPlacement) {
  open();
  const RECT opened = headless_window_rect();
  dispatch(WM_SYSCOMMAND, 1026);
  const RECT zoomed = headless_client_rect();
  EXPECT_EQ(zoomed.right - zoomed.left, 1280);
  EXPECT_EQ(zoomed.bottom - zoomed.top, 960);
  dispatch(WM_SYSCOMMAND, 1025);
  const RECT back = headless_window_rect();
  EXPECT_EQ(std::memcmp(&back, &opened, sizeof back), 0);
}

// 1023 and 1040 lie just outside the zoom range of 1024 to 1039, and 0xF020 is an ordinary command
// of the window menu. Swallowing such commands would break moving, minimising and closing.
TEST_F(Windowed, OtherSystemCommandsGoToTheDefaultProcedure) {
  open();
  for (const WPARAM id : {WPARAM{1023}, WPARAM{1040}, WPARAM{0xF020}}) {
    SCOPED_TRACE(id);
    headless_clear_log();
    dispatch(WM_SYSCOMMAND, id);
    EXPECT_TRUE(logged("DefWindowProcA(0x112, " + std::to_string(id) + ")"));
    EXPECT_FALSE(logged("SetWindowPos"));
  }
}

// DefWindowProcA has to follow the blit because it validates the window; an area left invalid
// makes Windows send WM_PAINT again and again.
TEST_F(Windowed, PaintBlitsWhenThereIsAPrimarySurfaceAndAlwaysValidates) {
  open();
  dispatch(WM_PAINT, 0);
  EXPECT_THAT(log_lines(),
              ElementsAre(::testing::StartsWith("PeekMessageA"), "DispatchMessageA(0xf, 0)",
                          "ClientToScreen(0, 0)", "GetClientRect",
                          ::testing::StartsWith("Blt(primary"), "DefWindowProcA(0xf, 0)"));

  // After an open that failed before the primary surface, a paint draws nothing.
  screen_close();
  headless_reset();
  headless_fail(HeadlessCall::kCreateSurface, 1);
  ASSERT_EQ(screen_open(kTitle, 640, 480), 0);
  headless_clear_log();
  // The window exists by now, since it is made before the surfaces, so a paint can arrive while
  // there is no primary surface to draw to.
  dispatch(WM_PAINT, 0);
  EXPECT_THAT(log_lines(), ElementsAre(::testing::StartsWith("PeekMessageA"),
                                       "DispatchMessageA(0xf, 0)", "DefWindowProcA(0xf, 0)"));
}

TEST_F(Windowed, KeysOtherThanEscapeReturnZeroAndChangeNothing) {
  open();
  // Escape is 0x1B and is matched on the low byte. 0x1C and 0x11A (low byte 0x1A) are its
  // neighbours, and 0x2B shares its low four bits, so a looser comparison would end the process
  // here.
  for (const WPARAM key : {WPARAM{'A'}, WPARAM{0x1C}, WPARAM{0x2B}, WPARAM{0x11A}}) {
    SCOPED_TRACE(key);
    headless_clear_log();
    EXPECT_EQ(dispatch(WM_KEYDOWN, key), 0);
    EXPECT_EQ(log_lines().size(), 2u);  // the pump's two calls, nothing of the presenter's own
  }
}

// Prints the log as the process ends, for the death tests' expectations.
void print_log_at_exit() {
  // The log lives in the child's memory, and a death test can match just what the child writes to
  // stderr.
  std::fputs(headless_log(), stderr);
}

// Death-test regex for the whole close, then the exit.
const char *const kClosedThenExited =
    "Release\\(offscreen\\)\nRelease\\(primary\\)\nRestoreDisplayMode\n"
    "SetCooperativeLevel\\(window, 0x8\\)\nRelease\\(ddraw\\)\nDestroyWindow\\(window\\)\n"
    "FreeLibrary\nSystemParametersInfoA\\(17, 1, null, 0\\)\nSystemParametersInfoA\\(16, 0, data, "
    "0\\)\nExitProcess\\(0\\)\n$";

struct EndingMessage {
  const char *name;
  UINT message;
  WPARAM wparam;
};

const EndingMessage kEndingMessages[] = {
    {"Escape", WM_KEYDOWN, VK_ESCAPE},
    {"Escape with bits above the low byte", WM_KEYDOWN, 0x3401B},
    {"WM_CLOSE", WM_CLOSE, 0},
    {"close button (system command)", WM_SYSCOMMAND, kSysCommandClose},
};

// The expected text runs from the first release to ExitProcess and is anchored at its end, so the
// close must be complete before the exit and nothing may be logged after it.
TEST_F(Windowed, EscapeAndCloseEndTheProcessWithZeroAfterClose) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const EndingMessage &ending : kEndingMessages) {
    SCOPED_TRACE(ending.name);
    // Both aborts end the child by a signal, so a failed open or a screen_flip that returns cannot
    // pass for an exit with status 0.
    EXPECT_EXIT(
        {
          headless_reset();
          if (screen_open(kTitle, 640, 480) != 1) std::abort();
          std::atexit(print_log_at_exit);
          headless_post(ending.message, ending.wparam, 0);
          screen_flip(frame);
          std::abort();  // screen_flip must not return
        },
        ::testing::ExitedWithCode(0), kClosedThenExited);
  }
}

TEST_F(Windowed, AFailedLockDropsTheFrameAndTheNextOneIsShown) {
  open();
  headless_fail(HeadlessCall::kLock, 1);
  EXPECT_EQ(screen_flip(frame), 0);
  EXPECT_THAT(log_lines(), ElementsAre(::testing::StartsWith("PeekMessageA"), "GetClientRect",
                                       "Restore(primary)", "Restore(offscreen)",
                                       "Lock(offscreen, null, 0x1, (nil))"));
  headless_clear_log();
  EXPECT_EQ(screen_flip(frame), 1);
  EXPECT_TRUE(logged("Blt(primary"));
  EXPECT_TRUE(logged("Sleep(0)"));
}

// Three locks must appear before a release, which a loop that gave up at the first failed frame
// would not produce.
TEST_F(Windowed, AFrameLoopGoesOnThroughFailedLocks) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Every lock fails; the demo still runs frame after frame until Escape ends it.
  EXPECT_EXIT(
      {
        headless_reset();
        headless_fail(HeadlessCall::kLock, 0);
        headless_post_later(WM_KEYDOWN, VK_ESCAPE, 0, 3);
        std::atexit(print_log_at_exit);
        demo_main();
      },
      ::testing::ExitedWithCode(0), "Lock.*Lock.*Lock.*Release.*ExitProcess\\(0\\)");
}

TEST_F(Windowed, LostSurfacesAreRestoredBeforeTheLock) {
  // Gives the frame recognisable content; a blank one could match a screen that was never drawn.
  fill_frame();
  open();
  headless_lose_surfaces();
  EXPECT_EQ(screen_flip(frame), 1);
  const HeadlessScreen screen = headless_screen();
  const RECT client = headless_client_rect();
  // The first row of the client area: whole rows are skipped by the pitch, columns by 4 bytes a
  // pixel.
  const uint8_t *shown = screen.bytes + client.top * screen.pitch + client.left * 4;
  EXPECT_EQ(std::memcmp(shown, frame, 640 * 4), 0);  // 32-bit red-high is the pixel itself

  // Surfaces that stay lost: every frame is dropped, the window still answers.
  headless_fail(HeadlessCall::kRestore, 0);
  headless_lose_surfaces();
  EXPECT_EQ(screen_flip(frame), 0);
  EXPECT_EQ(screen_flip(frame), 0);
  headless_clear_log();
  // Goes through the pump inside screen_flip, which must run before the frame is given up;
  // otherwise the window would stop answering as long as the surfaces stay lost.
  headless_post(WM_SYSCOMMAND, 1026, 0);
  EXPECT_EQ(screen_flip(frame), 0);
  EXPECT_TRUE(logged("SetWindowPos"));
}

TEST_F(Windowed, TheBlitCoversTheClientAreaInScreenCoordinates) {
  open();
  // The steps build on one another without a reset: the opening size, then 2 x 2, then an empty
  // client area, where the blit is still issued.
  for (const WPARAM zoom : {WPARAM{0}, WPARAM{1026}, WPARAM{1024}}) {
    SCOPED_TRACE(zoom);
    if (zoom != 0) headless_post(WM_SYSCOMMAND, zoom, 0);
    screen_flip(frame);  // the zoom runs in the pump, so this frame goes to the new area
    const RECT c = headless_client_rect();
    char expected[160];
    // The source stays the whole 640 x 480 surface; zooming changes the destination alone and
    // leaves the stretching to the blit.
    std::snprintf(expected, sizeof expected,
                  "Blt(primary, %d, %d, %d, %d, offscreen, 0, 0, 640, 480, 0x1000000, null)",
                  c.left, c.top, c.right, c.bottom);
    EXPECT_TRUE(logged(expected)) << headless_log();
    headless_clear_log();
  }
}

// The presenter's window, as its pump sees it.
HWND presenter_window() {
  // Posts a message just to read the window handle from it, and removes it without dispatching, so
  // the window procedure does not see it. The queue must be empty beforehand, or another message
  // would be lost.
  headless_post(0x0400, 0, 0);
  MSG queued{};
  EXPECT_TRUE(PeekMessageA(&queued, nullptr, 0, 0, PM_REMOVE));
  return queued.hwnd;
}

// Each pixel names its own place: x in the low 12 bits, y above them.
void fill_coordinates() {
  // The largest value is 479 << 12 | 639 = 0x1DF27F, which stays within 24 bits, so no coordinate
  // reaches the top byte.
  for (uint32_t y = 0; y < 480; ++y) {
    for (uint32_t x = 0; x < 640; ++x)
      frame[y * 640 + x] = y << 12 | x;
  }
}

// A window placement and whether any of its client area is on the screen. For the left sliver the
// outer right edge is -2615 + 2624 = 9; less 8 pixels of frame, the client area ends at 1, leaving
// column 0. On the right it starts at 1015 + 8 = 1023, the last column.
struct OffScreenCase {
  const char *name;
  WPARAM zoom;              // 0: none
  int x, y, width, height;  // then the outer window goes there; width 0: it stays
  bool visible;
};

// The screen is 1024 x 768; a 1 x 1 window is 656 x 519 outside and 640 x 480 inside.
const OffScreenCase kOffScreenCases[] = {
    {"zoom 2 x 2, over every edge", 1026, 0, 0, 0, 0, true},
    {"off the right and the bottom", 0, 700, 500, 656, 519, true},
    {"off the left and the top", 0, -300, -200, 656, 519, true},
    // Zoom 4 x 4: each source pixel is four screen pixels wide.
    {"a one-pixel sliver on the left", 1028, -2615, 0, 2624, 2076, true},
    {"a one-pixel sliver on the right", 1028, 1015, -1000, 2624, 2076, true},
    {"wholly off the screen", 0, 1100, 0, 656, 519, false},
};

// Checks the pixels as well as the calls: clipping the destination without cutting the source to
// match would squeeze the whole picture into the visible part, and the coordinates stored in the
// pixels reveal that.
TEST_F(Windowed, ABlitRefusedForRunningOffTheScreenShowsTheVisiblePartAtTheSameStretch) {
  fill_coordinates();
  for (const OffScreenCase &place : kOffScreenCases) {
    SCOPED_TRACE(place.name);
    screen_close();
    headless_reset();
    headless_refuse_offscreen_blits(true);
    open();
    if (place.zoom != 0) dispatch(WM_SYSCOMMAND, place.zoom);
    if (place.width != 0) {
      SetWindowPos(presenter_window(), nullptr, place.x, place.y, place.width, place.height,
                   SWP_NOZORDER);
    }
    headless_clear_log();
    ASSERT_EQ(screen_flip(frame), 1);
    // First the full rectangle, which is refused, then the clipped one. With nothing visible there
    // is nothing to try again, and screen_flip still reports 1.
    EXPECT_EQ(count_logged("Blt(primary"), place.visible ? 2 : 1);

    const RECT c = headless_client_rect();
    const int64_t width = c.right - c.left, height = c.bottom - c.top;
    const HeadlessScreen screen = headless_screen();
    int32_t shown = 0, misplaced = 0, stray = 0;
    for (int32_t y = 0; y < screen.height; ++y) {
      for (int32_t x = 0; x < screen.width; ++x) {
        uint32_t pixel;
        std::memcpy(&pixel, screen.bytes + y * screen.pitch + x * 4, 4);
        if (x < c.left || x >= c.right || y < c.top || y >= c.bottom) {
          // Nothing else is drawn on this screen, so a non-zero pixel outside the client area was
          // put there by the blit.
          stray += pixel != 0;
          continue;
        }
        // Where the unclipped stretch would have taken this pixel from; the clipped one may
        // round its edges to the next source pixel, no further.
        const int64_t want_x = (x - c.left) * 640 / width, want_y = (y - c.top) * 480 / height;
        // For the left sliver the client area runs from -2607 to 1, 2608 wide, so screen column 0
        // should come from source column 2607 * 640 / 2608 = 639.
        const int64_t got_x = pixel & 0xFFF, got_y = pixel >> 12;
        ++shown;
        misplaced +=
            got_x < want_x - 1 || got_x > want_x + 1 || got_y < want_y - 1 || got_y > want_y + 1;
      }
    }
    // Without this, a screen that received no pixels at all would pass the two counts below.
    EXPECT_EQ(shown > 0, place.visible);
    EXPECT_EQ(misplaced, 0);
    EXPECT_EQ(stray, 0);
  }
}

// In both rounds the window is zoomed past the screen's edges, so a second, clipped blit would be
// possible and must still not happen.
TEST_F(Windowed, OnlyABlitRefusedForItsRectangleIsTriedAgain) {
  // Another failure is not about the rectangle; a DirectDraw that clips by itself never refuses.
  for (const bool refused : {false, true}) {
    SCOPED_TRACE(refused);
    screen_close();
    headless_reset();
    headless_refuse_offscreen_blits(refused);
    if (refused) headless_fail(HeadlessCall::kBlt, 0);
    open();
    dispatch(WM_SYSCOMMAND, 1026);
    headless_clear_log();
    // The result tells whether the frame was converted, not whether the blit worked: it is 1 even
    // in the round where every blit fails.
    EXPECT_EQ(screen_flip(frame), 1);
    EXPECT_EQ(count_logged("Blt(primary"), 1);
  }
}

// The stand-in's window arithmetic near the ends of int32: rectangles saturate instead of
// wrapping round (the sanitize build would report an overflow), and a frame still shows.
TEST_F(Windowed, WindowRectanglesAtTheEndsOfInt32Saturate) {
  RECT outer{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
  AdjustWindowRect(&outer, WS_OVERLAPPEDWINDOW, FALSE);
  EXPECT_EQ(outer.left, INT32_MIN);
  EXPECT_EQ(outer.top, INT32_MIN);
  EXPECT_EQ(outer.right, INT32_MAX);
  EXPECT_EQ(outer.bottom, INT32_MAX);

  open();
  const HWND window = stand_in::handle_of(stand_in::program_window());
  struct {
    int x, y, width, height;
    LONG client_width, client_height, origin_x, origin_y;
  } const placements[] = {
      {INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX, 0, 0, INT32_MAX, INT32_MAX},
      {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, INT32_MAX - 2 * kHeadlessFrame,
       INT32_MAX - 2 * kHeadlessFrame - kHeadlessCaption, INT32_MIN + kHeadlessFrame,
       INT32_MIN + kHeadlessFrame + kHeadlessCaption},
      {0, 0, INT32_MIN, INT32_MIN, 0, 0, kHeadlessFrame, kHeadlessFrame + kHeadlessCaption},
  };
  for (const auto &p : placements) {
    SCOPED_TRACE(p.x);
    ASSERT_TRUE(SetWindowPos(window, nullptr, p.x, p.y, p.width, p.height, 0));
    RECT client{};
    ASSERT_TRUE(GetClientRect(window, &client));
    EXPECT_EQ(client.right, p.client_width);
    EXPECT_EQ(client.bottom, p.client_height);
    POINT origin{0, 0};
    ASSERT_TRUE(ClientToScreen(window, &origin));
    EXPECT_EQ(origin.x, p.origin_x);
    EXPECT_EQ(origin.y, p.origin_y);
    POINT corner{INT32_MAX, INT32_MAX};
    ASSERT_TRUE(ClientToScreen(window, &corner));
    EXPECT_EQ(corner.x, p.origin_x < 0 ? INT32_MAX + p.origin_x : INT32_MAX);
    screen_flip(frame);  // shown wherever that is, or nowhere
    headless_post(WM_RBUTTONUP, 0, 0x7FFF7FFF);
    screen_flip(frame);
  }
}

// A thread message has no window. It stays behind only if the pump asks for its own window's
// messages; a pump without that filter would take it away from the code it was meant for.
TEST_F(Windowed, ThreadMessagesStayQueued) {
  open();
  headless_post_thread(0x0400, 1, 2);
  screen_flip(frame);
  EXPECT_EQ(headless_queued(), 1);
}

struct DisplayFormat {
  const char *name;
  DWORD bit_count, red, green, blue;
  RowConverter converter;
};

// Both channel orders for each layout. The 5-5-5 formats also report 16 bits, so the masks alone
// tell them from 5-6-5.
const DisplayFormat kDisplayFormats[] = {
    {"rgb32", 32, 0x00FF0000, 0x0000FF00, 0x000000FF, convert_rgb32},
    {"bgr32", 32, 0x000000FF, 0x0000FF00, 0x00FF0000, convert_bgr32},
    {"rgb24", 24, 0x00FF0000, 0x0000FF00, 0x000000FF, convert_rgb24},
    {"bgr24", 24, 0x000000FF, 0x0000FF00, 0x00FF0000, convert_bgr24},
    {"rgb565", 16, 0xF800, 0x07E0, 0x001F, convert_rgb565},
    {"bgr565", 16, 0x001F, 0x07E0, 0xF800, convert_bgr565},
    {"rgb555", 16, 0x7C00, 0x03E0, 0x001F, convert_rgb555},
    {"bgr555", 16, 0x001F, 0x03E0, 0x7C00, convert_bgr555},
};

// The converter serves as the reference, so what is tested here is the choice of converter, the
// row addressing and the copy to the screen, not the conversion itself.
TEST_F(Windowed, EveryDisplayFormatShowsExactlyTheConvertedFrameAndKeepsPitchPadding) {
  fill_frame();
  // Sized for the widest format, 4 bytes a pixel; narrower ones use the front part.
  static uint8_t expected[640 * 4];
  for (const DisplayFormat &format : kDisplayFormats) {
    for (const int32_t padding : {0, 36}) {
      SCOPED_TRACE(std::string(format.name) + " padding " + std::to_string(padding));
      screen_close();
      headless_reset();
      headless_set_display_format(DDPF_RGB, format.bit_count, format.red, format.green,
                                  format.blue);
      headless_set_pitch_padding(padding);
      ASSERT_EQ(screen_open(kTitle, 640, 480), 1);
      ASSERT_EQ(screen_flip(frame), 1);

      const HeadlessScreen screen = headless_screen();
      const HeadlessScreen offscreen = headless_offscreen();
      const RECT client = headless_client_rect();
      const int32_t bpp = static_cast<int32_t>(format.bit_count / 8);
      // Confirms that the padding took effect before the rows are judged: at 24 bits with padding
      // 36 the pitch is 640 * 3 + 36 = 1956.
      ASSERT_EQ(offscreen.pitch, 640 * bpp + padding);
      int32_t wrong_rows = 0, touched_padding = 0;
      for (int32_t y = 0; y < 480; ++y) {
        format.converter(frame + y * 640, expected, 640);
        const uint8_t *shown = screen.bytes + (client.top + y) * screen.pitch + client.left * bpp;
        if (std::memcmp(shown, expected, 640 * bpp) != 0) ++wrong_rows;
        // The first byte after the row's pixels. A changed pad byte from here on means that a row
        // was written past its end.
        const uint8_t *row_end = offscreen.bytes + y * offscreen.pitch + 640 * bpp;
        for (int32_t i = 0; i < padding; ++i)
          touched_padding += row_end[i] != kHeadlessPadByte;
      }
      EXPECT_EQ(wrong_rows, 0);
      EXPECT_EQ(touched_padding, 0);
    }
  }
}

}  // namespace
