#pragma once

// Inside the browser driver: what its halves share, and the page's side of it (page.js), which
// owns the canvas, its 2D context, the context menu and the input events.

#include "platform/core/core.h"

extern "C" {
// 1 when the page has its canvas and the browser gives it a 2D context.
int web_display_available();
// Takes the page's canvas as the window: caption as the page's title, a client area of width x
// height, still hidden. 0 when the page has no canvas. The page places the canvas itself,
// centred and fitted to the browser's window; (x, y) is where the program believes it is.
int web_window_create(const char *caption, int x, int y, int width, int height);
void web_window_show(int shown);
// Resizes the canvas's client area (the page keeps it centred and fitted, whatever the position
// asked for); a new size clears it, as a resized window's client area is.
void web_window_place(int x, int y, int width, int height);
void web_window_destroy();
// The page's visible area in CSS pixels: the screen that windows are centred on.
int web_screen_width();
int web_screen_height();
// Adds an entry under the context menu's own ones; choosing it posts WM_SYSCOMMAND with id.
void web_menu_append(unsigned id, const char *text);
// The oldest waiting input event as a message, taken off the queue when remove is set; 0 when
// none waits.
int web_next_event(unsigned *message, unsigned *wparam, int *lparam, int remove);
// Shows the window menu at the pointer's last place (the right button's release).
void web_show_menu();
// Draws the source rectangle of a width x height RGBA surface at pixels onto the canvas's
// destination rectangle, scaled when the two sizes differ.
void web_blit(const void *pixels, int width, int height, int source_x, int source_y,
              int source_width, int source_height, int x, int y, int destination_width,
              int destination_height);
// Gives the browser its turn: for 0 milliseconds until the next animation frame (or, on an
// unpaced page, the next task), otherwise until a timer of that many milliseconds.
void web_yield(double milliseconds);
// Shows a message on the page.
void web_show_message(const char *text);
// The screen wake lock: held while the screensaver is meant to be off.
void web_keep_awake(int awake);
// The window's caption, shown as the page's title.
void web_window_caption(const char *caption);
// Shows or hides the pointer over the canvas.
void web_cursor_show(int shown);
}

namespace web_driver {

// The driver's hooks, by half.
bool window_create(stand_in::Window &window, const char *caption);
void window_show(stand_in::Window &window);
void window_destroy(stand_in::Window &window);
void window_place(stand_in::Window &window);
void menu_appended(stand_in::Window &window, const stand_in::MenuEntry &entry);
void window_menu(stand_in::Window &window);
void window_caption(stand_in::Window &window, const char *caption);
void cursor_show(bool shown);
void pump();

HRESULT surface_create(stand_in::Surface &surface);
void surface_release(stand_in::Surface &surface);
void surface_unlock(stand_in::Surface &surface);
HRESULT blit(stand_in::Surface &destination, stand_in::Surface &source, const RECT &to,
             const RECT &from);

}  // namespace web_driver
