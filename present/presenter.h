#pragma once

// Plain C functions, so that a C program can show its frames through any presenter too.
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// The presenter: exactly one is linked into each program, and its state lives in module storage.
// Every call is made on the thread that called screen_open.

// The widest and tallest frame any presenter shows. A frame is 1 to SCREEN_MAX_FRAME_SIDE pixels
// each way: every presenter's screen_open refuses other sizes at once (0, nothing made), so that
// no size can overflow the window's arithmetic, its surfaces or a mouse message's 16-bit position
// at a zoom of 4. Within it, a presenter may refuse what it cannot show: the capture presenter
// more than 640 x 480 pixels, the fullscreen one a size the display has no mode for.
enum { SCREEN_MAX_FRAME_SIDE = 4096 };

// Opens the display for frames of width x height pixels. The title is both the window class name
// and the caption, read during this call only. Returns 1 when everything screen_flip needs
// exists; on the first failing step returns 0 at once, releasing nothing made so far and leaving
// the screensaver as it was. Called once, first. After a 0 the caller ends the program (without
// screen_close) and must not call screen_flip, which uses the display objects untested. A title
// of NULL or of more than 255 bytes (Windows' limit for a class name) is refused: 0, nothing
// made.
int32_t screen_open(const char *title, int32_t width, int32_t height);

// Shows one frame: width x height pixels 0x00RRGGBB, row-major, rows back to back. Handles every
// waiting window message first; Escape or closing the window runs screen_close there and ends the
// process with status 0, so this call may never return. Reads exactly the frame's pixels during
// the call only, never writes them and keeps no pointer. Returns 1 when the frame was converted
// and handed to the display (or, fullscreen, skipped while the program is not active, after
// waiting for the next window message), 0 when the display surface would not lock and the frame
// was dropped. The result asks for no reaction.
// With pixels NULL the messages are handled and nothing is shown: 0. Before a successful
// screen_open, or after screen_close, it does nothing: 0. A program that answers the close itself
// chooses so before screen_open (present/input.h): Escape and the close then return from here.
int32_t screen_flip(const uint32_t *pixels);

// Releases whatever exists, in any state, each step testing its own object, and ends by giving
// the screensaver back. Only process exit follows it.
void screen_close(void);

// The largest client area a zoom asks for, each way: 4 x SCREEN_MAX_FRAME_SIDE, within the
// 16-bit positions of the pointer's messages.
enum { SCREEN_MAX_ZOOMED_SIDE = 16384 };

// Sizes the window for a client area of exactly factor x the frame, centred on the screen, as the
// window menu's zooms (1, 2 and 4) do; any whole factor from 1 while factor x the frame's larger
// side is at most SCREEN_MAX_ZOOMED_SIDE. A window the system caps near the screen's size is
// centred for the size it got. Leaves the whole screen (present/window.h). 1 when the window was
// sized; 0, nothing done, for a factor outside that range, before a successful screen_open or
// after screen_close, and in a presenter without a zoom (fullscreen, capture).
int32_t screen_zoom(int32_t factor);

#ifdef __cplusplus
}
#endif
