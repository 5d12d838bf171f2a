#pragma once

// The steps that both DirectDraw presenters take the same way.

#include <cstddef>
#include <cstdint>

#include "platform/win32.h"
#include "present/convert.h"

// A display call has failed when its status is negative.
inline bool failed(HRESULT result) {
  return result < 0;
}

// Whether the title can name the window class and the window (not NULL, and at most
// kMaxTitleBytes bytes long: Windows' limit for a class name), and a frame of that size is one
// the presenters show (1 to SCREEN_MAX_FRAME_SIDE each way).
constexpr size_t kMaxTitleBytes = 255;
bool display_open_fits(const char *title, int32_t width, int32_t height);
// Sets the window's caption from UTF-8 of at most kMaxCaptionBytes bytes; false, the caption
// unchanged, for NULL, a longer text or bytes that are not UTF-8.
constexpr size_t kMaxCaptionBytes = 1023;
bool display_set_caption(HWND window, const char *utf8);

// Loads "ddraw.dll", from the program's own folder or the system folder only, so that a file
// planted in the current directory never runs inside the program (where the system cannot search
// those two folders alone, from the system folder by its full path), and makes the DirectDraw
// object for the primary display. False at the first step that fails; what was made stays.
bool display_create(HMODULE &library, IDirectDraw *&ddraw);

// The converter for the surface's pixel format; nullptr when the format cannot be read, is not
// RGB, or has no converter.
RowConverter display_converter(IDirectDrawSurface *surface);

// Handles every message waiting for the window, then publishes the input they brought; the
// window procedure may end the process here. With stretched, the client area's size as it is now
// is published with them, and the pointer is mapped through it.
void display_pump(HWND window, bool stretched = false);

// What the window procedure does with a close: true when the program answers it (the close is
// then recorded as asked for), false when the presenter ends the process.
bool display_close_answered();
// Whether a system command is the menu mode that Alt or F10 alone starts (SC_KEYMENU without
// Alt+Space's space) and the program has taken those keys with the right button
// (screen_set_menu_button(0)): the window procedure then keeps it from DefWindowProcA.
bool display_menu_key_kept(WPARAM wparam, LPARAM lparam);
// Whether a WM_KEYDOWN of this wParam ends the process: Escape, unless the program answers the
// close itself.
bool display_escape_ends(WPARAM wparam);

// Locks the whole surface, converts height rows of width pixels straight into it, row r at
// r * pitch, and unlocks it. False, with nothing converted, when the lock fails.
bool display_convert(IDirectDrawSurface *surface, RowConverter converter, const uint32_t *pixels,
                     int32_t width, int32_t height);

// The screensaver setting found when a presenter opened, given back when it closes. Only a
// successful open records one, so a close after a failed open, or a second close, leaves the
// user's setting alone.
struct ScreensaverSetting {
  bool recorded;
  BOOL was_active;
};

// Records the setting as it is now, before anything of the open could change it: Wine switches
// the X screensaver off with the exclusive level, and would have it recorded as off.
void screensaver_record(ScreensaverSetting &setting);
// Records the setting, unless that was done, and switches the screensaver off; a setting that
// cannot be read could not be given back, so it is then left as it is.
void screensaver_switch_off(ScreensaverSetting &setting);
void screensaver_give_back(ScreensaverSetting &setting);
