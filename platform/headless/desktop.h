#pragma once

// Inside the in-memory desktop: the state that its halves share.

#include <cstdint>
#include <vector>

#include "draw/framebuffer.h"
#include "platform/core/core.h"
#include "platform/headless/headless.h"

namespace headless {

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
  bool refuse_search_flags;
  char system_directory[1024];
  bool refuse_offscreen_blits;
  DWORD tick_count;
  int32_t max_window_width, max_window_height;  // 0: no limit
  int32_t refresh_rate;                         // hertz; 0: not known
};

extern Desktop desktop;

int32_t bytes_per_pixel(const DDPIXELFORMAT &format);
// Lays out the screen's memory anew for the current size, format and padding.
void make_screen();
// Client area of a window in screen coordinates.
RECT client_in_screen(const stand_in::Window &window);
// The frame AdjustWindowRect adds around a client area of this style.
RECT frame_of(DWORD style);

// The DirectDraw half: the driver's hooks, and what the controls read.
void ddraw_reset();
HeadlessScreen ddraw_offscreen();
HeadlessScreen ddraw_back_buffer();
HRESULT surface_create(stand_in::Surface &surface);
void surface_release(stand_in::Surface &surface);
void surface_sync(stand_in::Surface &surface);
HRESULT blit(stand_in::Surface &destination, stand_in::Surface &source, const RECT &to,
             const RECT &from);
HRESULT flip(stand_in::Surface &front);
HRESULT surface_restore(stand_in::Surface &surface);
HRESULT set_display_mode(HWND window, DWORD width, DWORD height, DWORD bit_count);
void restore_display_mode();

// The chooser's half.
void chooser_reset();
bool chooser_show(stand_in::Window &owner, const PixelView *box);
void chooser_event(stand_in::Window &owner, stand_in::ChooserEvent &event);

}  // namespace headless
