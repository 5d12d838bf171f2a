#pragma once

// The driver interface of the Win32/DirectDraw stand-in. The core (platform/core) implements
// every call of platform/win32.h with Windows' own semantics: window classes and windows, the
// message queue, the window procedure calls, DefWindowProcA, the system menu, the loader and the
// DirectDraw objects' lifetimes and failure paths. What differs from one display to another is
// asked of the one driver a program links, through the table `platform_driver`:
// platform/null/null.cpp is the smallest complete one, a window that shows nothing.

#include <cstdarg>
#include <cstdint>

#include "platform/win32.h"

// The chooser's box of pixels (draw/framebuffer.h), which the core draws and a driver shows.
struct PixelView;

namespace stand_in {

constexpr int kMaxMenuEntries = 8;
constexpr int kMaxBackBuffers = 3;

struct MenuEntry {
  UINT_PTR id;
  char text[64];
};

// A window as the core keeps it. x, y, width and height are its outer rectangle as last asked
// for (CreateWindowExA, SetWindowPos); the driver may keep the real one natively.
struct Window {
  bool exists;
  WNDPROC proc;
  HCURSOR cursor;  // the class's: the one DefWindowProcA shows
  DWORD style;
  int32_t x, y, width, height;
  bool paint_pending;
  int32_t menu_count;
  MenuEntry menu[kMaxMenuEntries];
  uint32_t created;  // order of creation: the newest window is the program's
  void *native;      // the driver's own
};

enum class SurfaceRole { kPrimary, kOffscreen, kBack };

// A DirectDraw surface as the core keeps it. The driver fills in its size, format and, where the
// program may write it directly, its memory and pitch.
struct Surface;

// The calls that a driver may refuse on purpose (the in-memory desktop's fault switch).
enum class Call {
  kLoadLibrary,
  kGetProcAddress,
  kDirectDrawCreate,
  kSetCooperativeLevel,
  kCreateSurface,  // counted across all surfaces: occurrence 1 is the first surface asked for
  kCreateClipper,
  kSetHWnd,
  kSetClipper,
  kGetPixelFormat,
  kLock,
  kRestore,
  kBlt,
  kScreensaverQuery,  // SystemParametersInfoA with SPI_GETSCREENSAVEACTIVE
  kSetDisplayMode,
  kGetAttachedSurface,
  kFlip,
  kCreateWindow,
  kGetSystemDirectory,
  kCount,
};

// What a driver reports to the window menu's chooser while it is open (platform/core/chooser.h):
// a key by its virtual key, or the pointer in the box's own pixels (it may lie outside the box).
struct ChooserEvent {
  enum Kind {
    kNothing,  // nothing yet
    kKey,      // a key pressed: key
    kMove,     // the pointer moved (not where it stood when the chooser opened): x, y
    kPress,    // a button pressed: x, y; beside the box it abandons the choice
    kRelease,  // the left button let go: x, y; over an entry it picks it
    kEnd,      // the choice is abandoned: the window closed, the program asked to end
  } kind;
  WPARAM key;
  int32_t x, y;
};

// The table a driver fills, with designated initializers and only the hooks it has: a hook
// marked required must be there (the core checks them once, as the program starts, and names
// the first missing one); an optional one may be left out, and the comment says what the core
// does without it. Coordinates are the desktop's (screen pixels, y down) unless said otherwise.
struct Driver {
  // --- The clock. Required, all three.
  DWORD (*tick_count)() = nullptr;  // milliseconds, wrapping at 32 bits
  int64_t (*counter)() = nullptr;   // the high-resolution counter
  int64_t (*counter_frequency)() = nullptr;

  // --- The display. Required: whether there is one to show windows on (false: DirectDrawCreate
  // fails, and the refused open is said by the driver with its reason, else by the core);
  // GetSystemMetrics' screen size.
  bool (*display_available)() = nullptr;
  void (*screen_size)(int32_t *width, int32_t *height) = nullptr;

  // --- Native windows, each optional for a display that has none to make. window_create makes
  // the native window, still hidden, titled `caption`; false refuses it (null: every
  // window is made). The desktop tests find the program's window by that title (the demo's is
  // its class name too) and a class hint (X's WM_CLASS) set on it: a native window carries both.
  bool (*window_create)(Window &window, const char *caption) = nullptr;
  void (*window_show)(Window &window) = nullptr;
  void (*window_destroy)(Window &window) = nullptr;
  // After the core has stored the new outer rectangle (Window::x..height), which the driver may
  // correct to what the display gave. A change of size must lose the window's primary surfaces
  // (stand_in::lose_primary_surfaces) and ask for a paint (stand_in::invalidate), as a resize
  // by the user must.
  void (*window_place)(Window &window) = nullptr;
  // Optional: the frame and caption that AdjustWindowRect adds around a client area of this
  // style, as offsets (left and top negative). Null: none, the desktop draws its decorations
  // outside the window.
  RECT (*frame)(DWORD style) = nullptr;
  // Optional: the client area in screen coordinates. Null: the outer rectangle less the frame.
  RECT (*client_area)(const Window &window) = nullptr;
  // Optional: the system commands beyond the close (SC_MINIMIZE, SC_MAXIMIZE, SC_RESTORE).
  // Null: they do nothing.
  void (*window_command)(Window &window, WPARAM command) = nullptr;
  // Optional: an entry was appended to the window's menu (the core keeps the list, in
  // Window::menu). Null: the driver reads the list when it shows the menu.
  void (*menu_appended)(Window &window, const MenuEntry &entry) = nullptr;
  // Optional: offers the window's menu where the desktop has none of its own to show (Alt+Space,
  // and the right button's WM_CONTEXTMENU that the window leaves to DefWindowProcA); a choice
  // is posted as WM_SYSCOMMAND with the entry's id. Null: the core's chooser (chooser_show and
  // chooser_event below) where the driver has it, else no menu.
  void (*window_menu)(Window &window) = nullptr;
  // Optional: shows or hides the pointer over the program's windows. Null: always shown.
  void (*cursor_show)(bool shown) = nullptr;
  // Optional: the window's caption changed (SetWindowTextA), UTF-8. Null: the caption stays.
  void (*window_caption)(Window &window, const char *caption) = nullptr;

  // --- Native events, turned into messages with stand_in::post before the queue is read, only
  // while stand_in::room() has space for all that one event posts. Optional: a driver with no
  // events of its own.
  void (*pump)() = nullptr;
  // Optional: blocks until the display has an event for the pump, or a while has passed (a
  // signal's close is seen then), for WaitMessage. Null: WaitMessage returns at once.
  void (*wait_for_events)() = nullptr;

  // --- The screensaver setting, required: false when it cannot be read or set.
  bool (*screensaver_get)(BOOL *active) = nullptr;
  bool (*screensaver_set)(bool active) = nullptr;

  // --- The loader, both optional. The system folder's path (null hook or nullptr: the platform
  // has none); whether a load with the LOAD_LIBRARY_SEARCH_* flags is refused as systems before
  // them do (null: no).
  const char *(*system_directory)() = nullptr;
  bool (*refuses_search_flags)() = nullptr;

  // --- DirectDraw. Required: surface_create sets up a surface whose role, and for an offscreen
  // one the size asked for, are set: its format, and memory and pitch where the program may lock
  // it (a chain's front surface comes first, then each back buffer). A primary surface reports
  // the size of what the display lets the program draw on: the screen where the driver holds it
  // (headless), else the owner window (sdl, web); the presenters never lock it. A back buffer
  // has the mode's size. A failure status refuses the surface, and nothing of it is kept.
  // surface_release gives back what surface_create took.
  HRESULT (*surface_create)(Surface &surface) = nullptr;
  void (*surface_release)(Surface &surface) = nullptr;
  // Optional: brings the surface's size, format and memory up to date before a call uses them
  // (Lock, Blt, GetPixelFormat). Null: they never change.
  void (*surface_sync)(Surface &surface) = nullptr;
  // Optional: around the program's direct access; a failure status refuses the Lock. Null: the
  // memory is always there.
  HRESULT (*surface_lock)(Surface &surface) = nullptr;
  void (*surface_unlock)(Surface &surface) = nullptr;
  // Required. A blit whose rectangles the core has checked: both non-empty, the source's within
  // the source. Each is in its own surface's coordinates, so onto a primary surface `to` is in
  // screen coordinates (the windowed presenter's client area) and may run off the screen: the
  // driver clips it to the window the clipper names, or to the screen. Stretches as the sizes
  // differ.
  HRESULT(*blit)
  (Surface &destination, Surface &source, const RECT &to, const RECT &from) = nullptr;
  // Optional: gives a lost surface back its memory (its contents are gone); DD_OK clears the
  // loss. Null: nothing to give back, the loss is cleared.
  HRESULT (*surface_restore)(Surface &surface) = nullptr;
  // Optional: whether the cooperative level can be had at all (a page has no exclusive one).
  // Null: every level.
  bool (*level_supported)(DWORD flags) = nullptr;
  // The exclusive mode's, all optional for a display without one (null: no chains, no modes).
  // The most back buffers a chain may have; shows the chain's first back buffer (the core has
  // checked the chain, and passes its buffers along after); the exclusive owner's display mode
  // (the core has checked the level; every live surface is lost by the driver when the mode
  // changes, stand_in::lose_surfaces), and the desktop's given back.
  DWORD (*max_back_buffers)() = nullptr;
  HRESULT (*flip)(Surface &front) = nullptr;
  HRESULT(*set_display_mode)
  (HWND window, DWORD width, DWORD height, DWORD bits_per_pixel) = nullptr;
  void (*restore_display_mode)() = nullptr;

  // --- Optional: a message for the user. Null: the terminal (errors to the error stream).
  void (*message_box)(const char *text, UINT type) = nullptr;
  // --- Optional: a record of every call, in order, as "Name(arguments)". Null: none kept.
  void (*trace)(const char *format, va_list arguments) = nullptr;
  // --- Optional: whether this occurrence of a call is to fail (a test's fault switch). Null:
  // none fails on purpose.
  bool (*fails)(Call call) = nullptr;

  // --- Optional: the refresh of the display that shows the window, in hertz; 0 where it is not
  // known. Null: never known.
  int32_t (*refresh_rate)(const Window &window) = nullptr;

  // --- Optional, both or neither: the chooser that stands in for the window's menu where the
  // desktop has none (window_menu null). Null: the window has no menu to offer.
  // Shows the box over the window (again after it changed), a pop-up where the display allows
  // one, inside the window elsewhere; false when it cannot. nullptr: the choice is over (even
  // one never shown, for a window without entries), the box hidden where it was shown.
  bool (*chooser_show)(Window &owner, const PixelView *box) = nullptr;
  // Waits a little for the chooser's next event and fills it in; other events go on to the
  // program as the pump would have them.
  void (*chooser_event)(Window &owner, ChooserEvent &event) = nullptr;
};

// The name of the first required hook that the table lacks, or nullptr when it has them all.
const char *missing_hook(const Driver &driver);

}  // namespace stand_in

// The one driver of this program.
extern const stand_in::Driver platform_driver;

// Waits that long (0: gives up the time slice). Not in the table: the browser's driver gives the
// browser its turn here, and WebAssembly can unwind and resume a program only through calls
// that are direct.
void driver_sleep(DWORD milliseconds);
