#pragma once

// Inside the SDL2 driver: what its halves (windows and events, DirectDraw's pixels, start-up,
// the chooser) share.

#include <SDL.h>

#include "platform/core/core.h"

namespace sdl_driver {

using stand_in::Window;

// Starts SDL's video once; false when no real display can be reached (no driver, or only SDL's
// dummy and offscreen ones, which show nothing to anybody).
bool video_ready();

inline SDL_Window *native_window(const Window &window) {
  return static_cast<SDL_Window *>(window.native);
}

// The chooser's window title, by which it can be told from the program's own windows.
inline constexpr const char *kChooserTitle = "Window menu";

// What the pump makes of an event that is not the chooser's while it is open.
void pass_on(const SDL_Event &event);
// The virtual key of a key, as the pump posts it (0 for none).
WPARAM key_of(const SDL_Keysym &key);
// Lets go, with their key-up messages, of the keys reported down to the window.
void let_go_keys(Window &window);

// The X connection lost ends the program at once with the core's lost display's status and one
// line that says so (x_errors.cpp); watched from when SDL's video is up.
void watch_x_connection();
// Before SDL's video starts: Xlib's errors are ours, and an X extension the server lacks is
// said by nobody (Xlib would).
void take_x_errors();
// The Wayland compositor's loss, like the X connection's (wayland.cpp); watched from when SDL's
// video is up, on a connection of our own made when the compositor is asked for a seat. Before
// then, a fault while SDL starts, and a refusal, are that loss where the compositor has gone.
void watch_wayland_connection();
void guard_wayland_start(bool guarded);
void end_if_wayland_lost();

// Before a real display mode switch of this window: the desktop's mode is kept by a process of
// our own, which puts it back however the program ends, a fault or SIGKILL included
// (mode_keeper.cpp); a keeper already running is kept. While the mode is switched: a keeper that
// has ended is waited for and another started. After the mode is given back: the keeper puts
// the desktop's configuration back and leaves.
void keep_display_mode(SDL_Window *window);
void watch_display_mode_keeper(SDL_Window *window);
void display_mode_given_back();

// A pointer position in the window, in the display mode's pixels where the window holds the
// program's own mode (the desktop's, the picture scaled to fit); left as it is otherwise.
void mode_position(SDL_Window *window, int &x, int &y);

// Says in the core's one line, once, that the display refused what (e.g. "cannot make a
// window"), and SDL's reason.
void report_refusal(const char *what);

// Whether the socket of the Wayland display named is there to connect to; where it is not, why,
// in a few words, into why. WAYLAND_SOCKET (a connection handed over) is taken as reachable.
bool wayland_reachable(const char *name, char *why, size_t size);

// A Wayland window appears, and can be given the keyboard, only once it has shown something: the
// exclusive window shows black until its first frame, which waits for the keyboard.
void show_before_the_first_frame(SDL_Window *window);

// Whether the display lets no program place its windows (Wayland): pop-ups are then drawn inside
// the window they belong to.
bool drawn_inside_windows();
// Where a box of this size is centred inside the window, in its own coordinates.
SDL_Point centred_inside(SDL_Window *window, int width, int height);

// Called when a window's size changed: its primary surface must come back through Restore.
void surfaces_lost(SDL_Window *window);

// The window's own surface, the memory shown (ddraw.cpp's every use of it goes through here):
// a surface whose pixels are there takes them back first if the window's size has changed.
SDL_Surface *window_surface(SDL_Window *window);
// Moves the pixels of a surface that the window shows whole and unscaled into the window's own
// surface, where it has that surface's size and format and no other surface is there: converted
// there, they are shown with no copy of ours (shown.cpp). Never while the surface is locked.
void shown_take(stand_in::Surface &surface, SDL_Window *window);
// Whether the surface's pixels are in the window's surface, as it is now.
bool shown_in(const stand_in::Surface &surface, SDL_Window *window);
// Copies the pixels in the window's surface back into their surface's own memory (a window of
// nullptr: whichever window has them), before something else writes there or the memory goes.
void shown_give_back(SDL_Window *window);
// The surface is going: nothing is copied back.
void shown_forget(const stand_in::Surface &surface);
// The driver's hooks, by half.
bool window_create(Window &window, const char *caption);
void window_show(Window &window);
void window_destroy(Window &window);
void window_place(Window &window);
RECT client_area(const Window &window);
void window_command(Window &window, WPARAM command);
bool chooser_show(Window &owner, const PixelView *box);
void chooser_event(Window &owner, stand_in::ChooserEvent &event);
void cursor_show(bool shown);
void window_caption(Window &window, const char *caption);
void pump();
void wait_for_events();
void screen_size(int32_t *width, int32_t *height);
int32_t refresh_rate(const stand_in::Window &window);
bool screensaver_get(BOOL *active);
bool screensaver_set(bool active);

HRESULT surface_create(stand_in::Surface &surface);
void surface_release(stand_in::Surface &surface);
void surface_sync(stand_in::Surface &surface);
HRESULT surface_lock(stand_in::Surface &surface);
void surface_unlock(stand_in::Surface &surface);
HRESULT blit(stand_in::Surface &destination, stand_in::Surface &source, const RECT &to,
             const RECT &from);
HRESULT flip(stand_in::Surface &front);
HRESULT surface_restore(stand_in::Surface &surface);
HRESULT set_display_mode(HWND window, DWORD width, DWORD height, DWORD bits_per_pixel);
void restore_display_mode();

}  // namespace sdl_driver
