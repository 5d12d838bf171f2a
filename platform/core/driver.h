#pragma once

// The driver interface of the Win32/DirectDraw stand-in. The core (platform/core) implements
// every call of platform/win32.h with Windows' own semantics: window classes and windows, the
// message queue, the window procedure calls, DefWindowProcA, the system menu, the loader and the
// DirectDraw objects' lifetimes and failure paths. What differs from one display to another is
// asked of the one driver a program links, through the table `platform_driver`:
// platform/null/null.cpp is the smallest complete one, a window that shows nothing.
//
// A hook marked optional may be left null; the comment says what the core does then.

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

struct Driver {
  // --- The clock.
  DWORD (*tick_count)();  // milliseconds, wrapping at 32 bits
  int64_t (*counter)();   // the high-resolution counter
  int64_t (*counter_frequency)();

  // --- The display. Whether there is one to show windows on; GetSystemMetrics' screen size.
  bool (*display_available)();
  void (*screen_size)(int32_t *width, int32_t *height);

  // --- Native windows, each optional for a display that has none to make. window_create makes
  // the native window, still hidden; false refuses it (null: every window is made).
  bool (*window_create)(Window &window, const char *caption);
  void (*window_show)(Window &window);
  void (*window_destroy)(Window &window);
  // After the core has stored the new outer rectangle.
  void (*window_place)(Window &window);
  // Optional: the frame and caption that AdjustWindowRect adds around a client area of this
  // style. Null: none, the desktop draws its decorations outside the window.
  RECT (*frame)(DWORD style);
  // Optional: the client area in screen coordinates. Null: the outer rectangle less the frame.
  RECT (*client_area)(const Window &window);
  // Optional: the system commands beyond the close (minimise, maximise, restore).
  void (*window_command)(Window &window, WPARAM command);
  // Optional: an entry was appended to the window's menu (the core keeps the list).
  void (*menu_appended)(Window &window, const MenuEntry &entry);
  // Optional: offers the window's menu where the desktop has none of its own to show (Alt+Space,
  // and the right button's WM_CONTEXTMENU that the window leaves to DefWindowProcA).
  void (*window_menu)(Window &window);
  // Optional: shows or hides the pointer.
  void (*cursor_show)(bool shown);
  // Optional: the window's caption changed (SetWindowTextA), UTF-8.
  void (*window_caption)(Window &window, const char *caption);

  // --- Native events, turned into messages with stand_in::post before the queue is read.
  // Optional: a driver with no events of its own.
  void (*pump)();
  // Optional: blocks until the display has an event for the pump, or a while has passed (a
  // signal's close is seen then), for WaitMessage. Null: WaitMessage returns at once.
  void (*wait_for_events)();

  // --- The screensaver setting: false when it cannot be read or set.
  bool (*screensaver_get)(BOOL *active);
  bool (*screensaver_set)(bool active);

  // --- The loader, both optional. The system folder's path (null hook or nullptr: the platform
  // has none); whether a load with the LOAD_LIBRARY_SEARCH_* flags is refused as systems before
  // them do (null: no).
  const char *(*system_directory)();
  bool (*refuses_search_flags)();

  // --- DirectDraw. surface_create sets up a surface whose role, and for an offscreen one the
  // size asked for, are set: its width, height, format, and memory and pitch where the program
  // may lock it (a chain's front surface comes first, then each back buffer).
  HRESULT (*surface_create)(Surface &surface);
  void (*surface_release)(Surface &surface);
  // Optional: brings the surface's size, format and memory up to date before a call uses them.
  void (*surface_sync)(Surface &surface);
  // Optional: around the program's direct access.
  HRESULT (*surface_lock)(Surface &surface);
  void (*surface_unlock)(Surface &surface);
  // A blit whose rectangles the core has checked: both non-empty, the source's within it.
  HRESULT (*blit)(Surface &destination, Surface &source, const RECT &to, const RECT &from);
  // Optional: gives a lost surface back its memory (its contents are gone); DD_OK clears the
  // loss. Null: nothing to give back, the loss is cleared.
  HRESULT (*surface_restore)(Surface &surface);
  // Optional: whether the cooperative level can be had at all (a page has no exclusive one).
  // Null: every level.
  bool (*level_supported)(DWORD flags);
  // The exclusive mode's, all optional for a display without one (null: no chains, no modes).
  // The most back buffers a chain may have; shows the chain's first back buffer (the core has
  // checked the chain); the exclusive owner's display mode (the core has checked the level),
  // and the desktop's given back.
  DWORD (*max_back_buffers)();
  HRESULT (*flip)(Surface &front);
  HRESULT (*set_display_mode)(HWND window, DWORD width, DWORD height, DWORD bits_per_pixel);
  void (*restore_display_mode)();

  // --- Optional: a message for the user. Null: the terminal (errors to the error stream).
  void (*message_box)(const char *text, UINT type);
  // --- Optional: a record of every call, in order, as "Name(arguments)".
  void (*trace)(const char *format, va_list arguments);
  // --- Optional: whether this occurrence of a call is to fail (a test's fault switch).
  bool (*fails)(Call call);

  // --- Optional: the refresh of the display that shows the window, in hertz; 0 where it is not
  // known. Null: never known.
  int32_t (*refresh_rate)(const Window &window);

  // --- Optional, both or neither: the chooser that stands in for the window's menu where the
  // desktop has none (window_menu null). Null: the window has no menu to offer.
  // Shows the box over the window (again after it changed), a pop-up where the display allows
  // one, inside the window elsewhere; false when it cannot. nullptr: the choice is over (even
  // one never shown, for a window without entries), the box hidden where it was shown.
  bool (*chooser_show)(Window &owner, const PixelView *box);
  // Waits a little for the chooser's next event and fills it in; other events go on to the
  // program as the pump would have them.
  void (*chooser_event)(Window &owner, ChooserEvent &event);
};

}  // namespace stand_in

// The one driver of this program.
extern const stand_in::Driver platform_driver;

// Waits that long (0: gives up the time slice). Not in the table: the browser's driver gives the
// browser its turn here, and WebAssembly can unwind and resume a program only through calls
// that are direct.
void driver_sleep(DWORD milliseconds);
