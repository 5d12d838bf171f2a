#pragma once

#include <cstdint>

#include "draw/framebuffer.h"
#include "platform/core/driver.h"
#include "platform/ddraw_status.h"
#include "platform/win32.h"

// The in-memory desktop, a driver of the stand-in (platform/core), and its controls for tests
// and tools. Everything lives in static storage; headless_reset gives a fresh desktop (the tick
// count excepted).

// The tick count that GetTickCount reports from now on.
void headless_set_tick_count(DWORD milliseconds);

// The calls that the fault switch can make fail: those of the stand-in's driver interface.
using HeadlessCall = stand_in::Call;

// Status that a failing call returns.
inline constexpr HRESULT kHeadlessFailure = ddraw_status::kFailure;
inline constexpr HRESULT kHeadlessSurfaceLost = ddraw_status::kSurfaceLost;

// A fresh desktop: 1024 x 768, 32-bit 0xFF0000/0xFF00/0xFF, no pitch padding, screensaver on,
// no faults, no messages, an empty log, no objects, a loader that takes the search flags, the
// system folder kHeadlessSystemDirectory, blits that the clipper alone limits.
void headless_reset();

void headless_set_screen_size(int32_t width, int32_t height);

// There is no display to show windows on: DirectDrawCreate fails and the core says so in its
// one line, as where a driver finds none.
void headless_remove_display();

// The display's refresh that GetDeviceCaps(VREFRESH) reports, in hertz (0, the default: not
// known).
void headless_set_refresh_rate(int32_t hertz);

// The largest outer size a window gets, as Windows caps one near the screen's size (0: none,
// the default).
void headless_set_max_window_size(int32_t width, int32_t height);

// The loader refuses LOAD_LIBRARY_SEARCH_* flags with ERROR_INVALID_PARAMETER, as Windows XP
// does. It always hands out DirectDraw for "ddraw.dll" and for the system folder's path to it.
void headless_refuse_search_flags(bool refuse);
inline constexpr const char *kHeadlessSystemDirectory = "C:\\WINDOWS\\system32";
// What GetSystemDirectoryA reports (at most 1023 characters).
void headless_set_system_directory(const char *path);

// A blit onto the primary surface whose destination does not lie wholly on the screen fails with
// DDERR_INVALIDRECT, clipper or not, as Wine's does.
void headless_refuse_offscreen_blits(bool refuse);
// The display's pixel format as the primary surface reports it. Takes effect for surfaces made
// afterwards.
void headless_set_display_format(DWORD flags, DWORD bit_count, DWORD red, DWORD green, DWORD blue);
// Extra bytes at the end of every surface row (so lPitch > width * bytes per pixel). They start
// as kHeadlessPadByte and only a misbehaving writer changes them.
void headless_set_pitch_padding(int32_t bytes);
inline constexpr uint8_t kHeadlessPadByte = 0xA5;

// Makes the given occurrence (counted from 1 since the reset) of a call fail; 0 makes every one
// fail from now on. One switch per call.
void headless_fail(HeadlessCall call, uint32_t occurrence);

// Queues a message for the presenter's window (the one the pump asks for).
void headless_post(UINT message, WPARAM wparam, LPARAM lparam);
// Queues a message that the pump sees only after it has come up empty `frames` times (each
// screen_flip's pump ends that way once): a message in the middle of a run.
void headless_post_later(UINT message, WPARAM wparam, LPARAM lparam, int32_t frames);
// Queues a message for the thread, with no window; a pump filtered on a window leaves it.
void headless_post_thread(UINT message, WPARAM wparam, LPARAM lparam);
// Messages still queued, for any window or none.
int32_t headless_queued();

// The display modes that SetDisplayMode can set, each with the pixel format it gives. The
// default: 640 x 480 at 32 (0xFF0000/0xFF00/0xFF), 24 (likewise) and 16 bits (5-6-5).
struct HeadlessMode {
  int32_t width, height;
  DWORD bit_count;
  DWORD flags, red, green, blue;
};
void headless_set_display_modes(const HeadlessMode *modes, int32_t count);
// The most back buffers a flipping chain may have (default 2).
void headless_set_max_back_buffers(DWORD count);
// The next `count` flips find the display busy and return at once without flipping.
void headless_set_busy_flips(int32_t count);
// The screen's current size and depth, and whether a program's mode is in force.
struct HeadlessDisplay {
  int32_t width, height;
  DWORD bit_count;
  bool changed;
};
HeadlessDisplay headless_display();
// Whether SetCursor last took no cursor.
bool headless_cursor_hidden();

// Marks every existing surface lost: Lock and Blt fail with kHeadlessSurfaceLost until Restore.
void headless_lose_surfaces();

void headless_set_screensaver(BOOL active);
BOOL headless_screensaver();

// Objects made by the DirectDraw object and not yet released (surfaces, clippers, the object).
int32_t headless_live_objects();

// The log: one line per call, in order, "Name(arguments)". Surfaces are named by role: primary,
// offscreen, back. Logging can be switched off (benchmarks); it keeps the first 64 KiB.
const char *headless_log();
void headless_clear_log();
void headless_set_logging(bool on);

// The window menu's chooser, which the core draws and this desktop shows: the events it takes
// while open, in order (at most 32; once they run out the choice is abandoned), and what it was
// shown: how many times, whether it is shown now, and the box last shown (0x00RRGGBB, the core's
// memory).
void headless_script_chooser(const stand_in::ChooserEvent *events, int32_t count);
struct HeadlessChooser {
  int32_t shows;
  bool shown;
  PixelView box;
};
HeadlessChooser headless_chooser();

// The screen (the primary surface's memory, in the display format).
struct HeadlessScreen {
  const uint8_t *bytes;
  int32_t width, height, pitch, bytes_per_pixel;
};
HeadlessScreen headless_screen();
// The memory of the newest offscreen surface still alive (all zero when there is none).
HeadlessScreen headless_offscreen();
// The memory of a flipping chain's first back buffer (all zero when there is none).
HeadlessScreen headless_back_buffer();

// The window's outer rectangle in screen coordinates, and its client area likewise.
RECT headless_window_rect();
RECT headless_client_rect();
// Frame sizes that AdjustWindowRect adds for an overlapped window.
inline constexpr LONG kHeadlessFrame = 8, kHeadlessCaption = 23;
