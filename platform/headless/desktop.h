#pragma once

// Inside the in-memory desktop: the state that its Win32 and DirectDraw halves share.

#include <cstdint>
#include <vector>

#include "platform/headless/headless.h"

namespace headless {

struct Window {
  bool exists;
  WNDPROC proc;
  DWORD style;
  int32_t x, y, width, height;
  int32_t menu_entries;
};

struct Desktop {
  int32_t screen_width, screen_height;
  DDPIXELFORMAT format;
  int32_t padding;
  BOOL screensaver;
  uint32_t fail_at[static_cast<int>(HeadlessCall::kCount)];
  uint32_t calls[static_cast<int>(HeadlessCall::kCount)];
  std::vector<uint8_t> screen;  // screen_height rows of pitch bytes
  int32_t pitch;
  // Display modes, and the desktop's own while a program's mode is in force.
  HeadlessMode modes[16];
  int32_t mode_count;
  bool mode_changed;
  int32_t desktop_width, desktop_height;
  DDPIXELFORMAT desktop_format;
  DWORD max_back_buffers;
  int32_t busy_flips;
  bool cursor_hidden;
  bool refuse_search_flags;
  char system_directory[1024];
  DWORD last_error;
  bool refuse_offscreen_blits;
};

extern Desktop desktop;

// Counts one call and tells whether the fault switch makes it fail.
bool fails(HeadlessCall call);

// Appends one line to the log, printf style.
void log_call(const char *format, ...) __attribute__((format(printf, 1, 2)));

int32_t bytes_per_pixel(const DDPIXELFORMAT &format);
// Lays out the screen's memory anew for the current size, format and padding.
void make_screen();

// The window behind a handle, or nullptr for none or a destroyed one.
Window *window_of(HWND handle);
// Client area of a window in screen coordinates.
RECT client_in_screen(const Window &window);

// The DirectDraw half: forgets every object.
void ddraw_reset();
void ddraw_lose_surfaces();
int32_t ddraw_live_objects();
HeadlessScreen ddraw_offscreen();
HeadlessScreen ddraw_back_buffer();
HRESULT WINAPI direct_draw_create(GUID *driver, IDirectDraw **object, IUnknown *outer);

}  // namespace headless
