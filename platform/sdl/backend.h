#pragma once

// Inside the SDL2 backend: the state that its Win32 and DirectDraw halves share.

#include <SDL.h>

#include "platform/win32.h"

namespace sdl_backend {

constexpr int kMaxMenuEntries = 8;

struct MenuEntry {
  UINT_PTR id;
  char text[64];
};

struct Window {
  bool exists;
  SDL_Window *window;
  WNDPROC proc;
  HCURSOR cursor;  // the class's cursor: shown when the window takes the default course
  DWORD style;
  bool paint_pending;
  int32_t menu_count;
  MenuEntry menu[kMaxMenuEntries];
};

// Starts SDL's video once; false when no real display can be reached (no driver, or only SDL's
// dummy and offscreen ones, which show nothing to anybody).
bool video_ready();

// Whether a quit signal came since the last call (SIGINT, SIGTERM, SIGHUP, SIGQUIT); the pump
// turns it into the window's close.
bool quit_requested();

Window *window_of(HWND handle);
HWND handle_of(Window *window);

// The chooser's window title, by which it can be told from the program's own windows.
inline constexpr const char *kChooserTitle = "Window menu";

// Offers the window's menu entries in a chooser over the visible part of the window and runs
// until one is picked (its id) or the choice is abandoned (0). Events other than keys and clicks
// go to pass_on meanwhile, as the pump would have them.
UINT_PTR choose_menu_entry(const Window *owner, void (*pass_on)(const SDL_Event &event));

// Whether a quit signal is waiting for the pump, without taking it.
bool quit_signal_waiting();

// The X connection lost ends the program at once with this status and one line that says so
// (x_errors.cpp); watched from when SDL's video is up.
inline constexpr int kDisplayLostStatus = 1;
void watch_x_connection();

// Before a real display mode switch: the desktop's mode is kept by a process of our own, which
// puts it back should the program end without doing so, a fault or SIGKILL included
// (mode_keeper.cpp). After the mode is given back: the keeper is told to leave it alone.
void keep_display_mode();
void display_mode_given_back();

// Called when a window's size changed: its surface must come back through Restore.
void surfaces_lost(SDL_Window *window);

HRESULT WINAPI direct_draw_create(GUID *driver, IDirectDraw **object, IUnknown *outer);

}  // namespace sdl_backend
