#pragma once

// The window of a program of one's own: its caption, the pointer, the whole screen, how the
// picture fills a window of another size, and whether that size changed. Plain C, like the
// presenter contract; every presenter has these functions, and where a presenter has no such
// thing (no window, no caption) each does the documented nothing. Everything here is opt-in: a
// program that calls none of it behaves exactly as before.
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// How the frame fills a client area of another size. STRETCH (the default) fills it, the aspect
// given up; ASPECT shows the whole picture as large as fits with its aspect kept, black bars
// around it; WHOLE shows it at the largest whole multiple of the frame that fits, centred, black
// around (a client area smaller than the frame gets ASPECT's picture).
enum {
  SCREEN_SCALE_STRETCH = 0,
  SCREEN_SCALE_ASPECT = 1,
  SCREEN_SCALE_WHOLE = 2,
};

// Sets the window's caption, UTF-8. 1 when set; 0, the caption unchanged, for NULL, for bytes
// that are not UTF-8, and where there is no window (before a successful screen_open, after
// screen_close, the capture presenter). The page shows it as the document's title.
int32_t screen_set_title(const char *utf8);

// 0 hides the pointer while it is over the picture, 1 shows it again (any other value counts as
// 1). 1 when done; 0 where there is no window. Held until screen_close.
int32_t screen_show_cursor(int32_t shown);

// 1 makes the window cover the whole screen, without frame or caption, the picture scaled with
// its aspect kept (SCREEN_SCALE_STRETCH counts as ASPECT there; WHOLE stays WHOLE); 0 gives back
// the window as it was (any other value counts as 1). The window menu's zoom leaves the whole
// screen too. 1 when the window is as asked (already so included); 0 where the presenter cannot:
// no window, or the fullscreen presenter asked for 0 (its screen is always covered).
int32_t screen_set_fullscreen(int32_t fullscreen);

// Chooses SCREEN_SCALE_*, at any time, before screen_open too; held until changed. 1 when taken;
// 0 for any other value, the mode unchanged. Presenters whose picture is the frame's own size
// (capture; fullscreen, whose display mode is the frame's) keep it without showing a difference.
// The pointer (present/input.h) follows the mode: positions over the bars are outside the frame.
int32_t screen_set_scale(int32_t mode);

// 1 when the client area's size (screen_client_size) changed during the last flip, by the user,
// a zoom or the whole screen; 0 otherwise, and before a successful screen_open.
int32_t screen_resized(void);

#ifdef __cplusplus
}
#endif
