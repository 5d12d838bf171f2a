#pragma once

// The window handling that both DirectDraw presenters share: the messages that end the program
// or reach the window menu, the start of every flip, the caption and the pointer, and the
// ending's last steps.

#include <cstdint>

#include "platform/win32.h"
#include "present/convert.h"
#include "present/display.h"

// The messages whose handling does not depend on the presenter: the close and Escape (the
// presenter's screen_close, then the process ends with 0, unless the program answers the close),
// the right button and the menu key as the program wants them, everything else DefWindowProcA's.
LRESULT display_window_message(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

// The start of a flip: false for a presenter that is not open (no converter) or no pixels, after
// the window's messages have been handled (they may end the process). With stretched, as for
// display_pump.
bool display_flip_starts(RowConverter converter, HWND window, const uint32_t *pixels,
                         bool stretched);

// The pointer over the picture from the start of an open: none (the fullscreen presenter's
// default), or the arrow that the window's class shows.
void display_window_opening(HCURSOR cursor);
// A successful open's window: screen_set_title and screen_show_cursor, which this file holds for
// both presenters, act on it until the close.
void display_window_opened(HWND window);
// The pointer to show over the picture, for WM_SETCURSOR: none once the program hid it.
HCURSOR display_cursor();

// The ending after the surfaces are released: the desktop's mode and the normal level given back
// and the DirectDraw object released, the window destroyed (whether or not there is one), the
// library freed, the screensaver given back, and the input, the pacing and the window's
// functions closed.
void display_close(HMODULE &library, IDirectDraw *&ddraw, HWND window,
                   ScreensaverSetting &screensaver);
