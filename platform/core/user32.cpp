// USER32 in the stand-in: window classes and windows, the message queue and the window
// procedure calls, DefWindowProcA, the system menu, the cursor and the screensaver setting.
// What a window looks like on a display is the driver's.

#include <cstdio>
#include <cstring>

#include "platform/core/chooser.h"
#include "platform/core/core.h"

namespace stand_in {
namespace {

// A ninth class is refused by RegisterClassA, and post returns false once 256 messages are queued.
constexpr int kMaxClasses = 8, kMaxQueued = 256;
// Class names are up to 255 characters long, as on Windows.
constexpr size_t kMaxClassName = 255;

struct WindowClass {
  char name[kMaxClassName + 1];
  WNDPROC proc;
  HCURSOR cursor;
};

// One entry of the queue. An entry with neither flag set belongs to the window in message.hwnd.
struct Queued {
  MSG message;
  bool for_program;  // posted for the program's window, whichever that is when read
  // Seen only by a PeekMessageA that names no window.
  bool for_thread;
  int32_t wait;  // empty reads still to pass before it can be seen
};

// All state of the window side. A window's handle is the address of its slot in windows, so the
// array must stay where it is while the program holds handles.
struct Session {
  Window windows[kMaxWindows];
  uint32_t windows_created;
  WindowClass classes[kMaxClasses];
  int32_t class_count;
  Queued queue[kMaxQueued];
  int32_t queued;
  bool posted_since_read;  // what WaitMessage waits for
  bool cursor_hidden;
};

Session session;

// Fake module handle of the cursor: only its identity matters.
char arrow_cursor;

// Runs when a read found nothing in the queue that it could return, even if that read then yields
// a paint. An entry posted with wait 2 is skipped by two such reads (2 to 1, 1 to 0) and can be
// seen by the third.
void pass_one_wait() {
  for (int32_t i = 0; i < session.queued; ++i) {
    if (session.queue[i].wait > 0) --session.queue[i].wait;
  }
}

// Border thickness on each side, as positive numbers. Without the driver's hook all are zero, and
// the client area is then the whole window.
RECT frame_of(DWORD style) {
  return platform_driver.frame != nullptr ? platform_driver.frame(style) : RECT{0, 0, 0, 0};
}

// The client rectangle in screen coordinates. GetClientRect, ClientToScreen and the context menu
// position all use it, so they agree on where the client area lies.
RECT client_area(const Window &window) {
  return platform_driver.client_area != nullptr ? platform_driver.client_area(window)
                                                : default_client_area(window);
}

}  // namespace

// Saturates instead of wrapping: 3000000000 becomes 2147483647. Callers do their sums in 64 bits
// first, since program-supplied coordinates near the limits would overflow a LONG.
LONG clamped(int64_t value) {
  return static_cast<LONG>(value < INT32_MIN ? INT32_MIN : value > INT32_MAX ? INT32_MAX : value);
}

// Takes the frame off the outer rectangle. With x 100, width 640 and a frame of 8 left and right,
// the client runs from 108 to 108 + 624 = 732. A window smaller than its frame gets an empty
// client area, not an inverted one.
RECT default_client_area(const Window &window) {
  const RECT frame = frame_of(window.style);
  const int64_t left = int64_t{window.x} + frame.left, top = int64_t{window.y} + frame.top;
  const int64_t width = int64_t{window.width} - frame.left - frame.right;
  const int64_t height = int64_t{window.height} - frame.top - frame.bottom;
  return {clamped(left), clamped(top), clamped(left + (width > 0 ? width : 0)),
          clamped(top + (height > 0 ? height : 0))};
}

// Frees the slots and empties the lists by their counts alone. The driver's window_destroy is not
// called, and old slot contents stay until CreateWindowExA clears them.
void reset_windows() {
  session.windows_created = 0;
  for (Window &window : session.windows)
    window.exists = false;
  session.class_count = 0;
  session.queued = 0;
  session.cursor_hidden = false;
}

// Compares the handle with the slot addresses and never dereferences it, so null, foreign or
// destroyed handles give nullptr.
Window *window_of(HWND handle) {
  for (Window &window : session.windows) {
    if (handle_of(&window) == handle) return window.exists ? &window : nullptr;
  }
  return nullptr;
}

// The handle is the slot's address. A window created later in the same slot therefore has the same
// handle as the one destroyed before it.
HWND handle_of(const Window *window) {
  return reinterpret_cast<HWND>(const_cast<Window *>(window));
}

// The newest living window, by creation number and not by slot. If windows 1, 2 and 3 were created
// and 3 is destroyed, 2 becomes the program's window again.
Window *program_window() {
  Window *newest = nullptr;
  for (Window &window : session.windows) {
    if (window.exists && (newest == nullptr || window.created > newest->created)) newest = &window;
  }
  return newest;
}

// Finds the window by the driver's own object. It cannot find a window while window_create is
// still running for it, because exists is set only afterwards.
Window *window_with_native(const void *native) {
  for (Window &window : session.windows) {
    if (window.exists && window.native == native) return &window;
  }
  return nullptr;
}

// Adds a message stamped with the current tick. A null window without for_thread marks it for the
// program's window, which PeekMessageA fills in when it is read. Returns false, dropping the
// message, when the queue is full.
bool post(HWND window, UINT message, WPARAM wparam, LPARAM lparam, bool for_thread, int32_t wait) {
  const Queued posted = {MSG{window, message, wparam, lparam, platform_driver.tick_count(), {0, 0}},
                         window == nullptr && !for_thread, for_thread, wait};
  // As on Windows, a move that follows a move still waiting replaces it: only where the pointer
  // went matters, and a busy program's queue then holds its keys and buttons, not its moves.
  // The buttons held must be the same, or a release would go with the move it came with.
  if (message == WM_MOUSEMOVE && session.queued > 0) {
    // Only the last entry is compared, so a key or button queued between two moves keeps both
    // moves and their order.
    Queued &last = session.queue[session.queued - 1];
    if (last.message.message == WM_MOUSEMOVE && last.message.hwnd == window &&
        last.message.wParam == wparam && last.for_program == posted.for_program &&
        last.for_thread == for_thread && last.wait == wait) {
      last = posted;
      return true;
    }
  }
  if (session.queued == kMaxQueued) return false;
  session.queue[session.queued++] = posted;
  session.posted_since_read = true;
  return true;
}

int32_t queued() {
  return session.queued;
}

// How many more posts are sure to succeed before the queue is full.
int32_t room() {
  return kMaxQueued - session.queued;
}

// Matches the window as posted and also counts entries whose wait has not run out. A message for
// the program's window is stored under a null handle and is found only with that.
bool is_queued(HWND window, UINT message) {
  for (int32_t i = 0; i < session.queued; ++i) {
    if (session.queue[i].message.hwnd == window && session.queue[i].message.message == message) {
      return true;
    }
  }
  return false;
}

// Calls the window procedure directly, past the queue, and returns its result. A message for a
// window destroyed in the meantime ends here with 0. The procedure may call DefWindowProcA, which
// may send again, so calls can nest.
LRESULT send(HWND handle, UINT message, WPARAM wparam, LPARAM lparam) {
  Window *window = window_of(handle);
  return window != nullptr ? window->proc(handle, message, wparam, lparam) : 0;
}

// Sets a flag and queues nothing, so several invalidations before the next read lead to one
// WM_PAINT and take no room in the queue.
void invalidate(Window &window) {
  window.paint_pending = true;
}

bool cursor_hidden() {
  return session.cursor_hidden;
}

}  // namespace stand_in

using namespace stand_in;

HICON WINAPI LoadIconA(HINSTANCE module, LPCSTR name) {
  trace("LoadIconA(%s, %s)", module == program_module() ? "program" : "other", name);
  return nullptr;  // the program carries no resources: the desktop's own icon it is
}

// Only the predefined arrow exists, and it is asked for with a null module. A null result stored
// in a class means that the class has no cursor.
HCURSOR WINAPI LoadCursorA(HINSTANCE module, LPCSTR name) {
  const bool arrow = module == nullptr && name == IDC_ARROW;
  trace("LoadCursorA(%s)", arrow ? "IDC_ARROW" : "other");
  return arrow ? reinterpret_cast<HCURSOR>(&arrow_cursor) : nullptr;
}

HCURSOR WINAPI SetCursor(HCURSOR cursor) {
  trace("SetCursor(%s)", cursor == nullptr ? "null" : "cursor");
  // Only hidden or shown is remembered, so the previous cursor is reported as the arrow or as
  // null. It must be worked out before cursor_hidden is overwritten below.
  const HCURSOR previous =
      session.cursor_hidden ? nullptr : reinterpret_cast<HCURSOR>(&arrow_cursor);
  session.cursor_hidden = cursor == nullptr;
  if (platform_driver.cursor_show != nullptr) platform_driver.cursor_show(cursor != nullptr);
  return previous;
}

ATOM WINAPI RegisterClassA(const WNDCLASSA *window_class) {
  const WNDCLASSA &c = *window_class;
  const HINSTANCE program = program_module();
  trace(
      "RegisterClassA(%s, style=0x%x, extra=%d/%d, instance=%s, icon=%p, cursor=%s, "
      "brush=%p, menu=%s)",
      c.lpszClassName != nullptr ? c.lpszClassName : "null", c.style, c.cbClsExtra, c.cbWndExtra,
      c.hInstance == nullptr   ? "null"
      : c.hInstance == program ? "program"
                               : "other",
      static_cast<void *>(c.hIcon),
      c.hCursor == nullptr                                    ? "null"
      : c.hCursor == reinterpret_cast<HCURSOR>(&arrow_cursor) ? "arrow"
                                                              : "other",
      static_cast<void *>(c.hbrBackground), c.lpszMenuName != nullptr ? c.lpszMenuName : "null");
  // An overlong name is refused rather than cut, since CreateWindowExA compares whole names and
  // would not find a shortened one.
  if (session.class_count == kMaxClasses || c.lpfnWndProc == nullptr ||
      c.lpszClassName == nullptr || std::strlen(c.lpszClassName) > kMaxClassName) {
    return 0;
  }
  WindowClass &stored = session.classes[session.class_count++];
  std::snprintf(stored.name, sizeof stored.name, "%s", c.lpszClassName);
  stored.proc = c.lpfnWndProc;
  stored.cursor = c.hCursor;
  // The count after adding serves as the atom: 1 for the first class, 8 for the last. It is never
  // 0, which reports failure.
  return static_cast<ATOM>(session.class_count);
}

// Fills a free slot from the class and the arguments, then lets the driver make its side. Returns
// null when the class is unknown, no slot is free or the driver refuses. Nothing is sent to the
// window procedure here.
HWND WINAPI CreateWindowExA(DWORD ex_style, LPCSTR class_name, LPCSTR caption, DWORD style, int x,
                            int y, int width, int height, HWND parent, HMENU menu,
                            HINSTANCE instance, void *param) {
  trace("CreateWindowExA(0x%x, %s, %s, 0x%x, %d, %d, %d, %d, %p, %p, %p, %p)", ex_style,
        class_name != nullptr ? class_name : "null", caption != nullptr ? caption : "null", style,
        x, y, width, height, static_cast<void *>(parent), static_cast<void *>(menu),
        static_cast<void *>(instance), param);
  if (fails(Call::kCreateWindow) || class_name == nullptr) return nullptr;
  const WindowClass *window_class = nullptr;
  // The search runs on after a match, so of two classes with the same name the one registered
  // later is used.
  for (int32_t i = 0; i < session.class_count; ++i) {
    if (std::strcmp(session.classes[i].name, class_name) == 0) window_class = &session.classes[i];
  }
  Window *slot = nullptr;
  for (Window &window : session.windows) {
    if (!window.exists && slot == nullptr) slot = &window;
  }
  if (window_class == nullptr || slot == nullptr) return nullptr;
  *slot = Window{};
  slot->proc = window_class->proc;
  slot->cursor = window_class->cursor;
  slot->style = style;
  slot->x = x;
  slot->y = y;
  slot->width = width;
  slot->height = height;
  // Numbers start at 1 and are used up even if the driver then refuses; program_window needs only
  // that they rise.
  slot->created = ++session.windows_created;
  // The driver gets a filled slot that does not exist yet, so window_of on its handle still gives
  // nullptr during this call. On refusal exists stays false and the slot can be used again.
  if (platform_driver.window_create != nullptr &&
      !platform_driver.window_create(*slot, caption != nullptr ? caption : "")) {
    return nullptr;
  }
  slot->exists = true;
  return handle_of(slot);
}

BOOL WINAPI ShowWindow(HWND handle, int show) {
  trace("ShowWindow(%d)", show);
  Window *window = window_of(handle);
  if (window == nullptr) return FALSE;
  if (platform_driver.window_show != nullptr) platform_driver.window_show(*window);
  return TRUE;
}

BOOL WINAPI DestroyWindow(HWND handle) {
  Window *window = window_of(handle);
  trace("DestroyWindow(%s)", window != nullptr ? "window" : "none");
  if (window == nullptr) return FALSE;
  // The driver goes first, while the window still exists and can be looked up by its handle.
  if (platform_driver.window_destroy != nullptr) platform_driver.window_destroy(*window);
  window->exists = false;
  return TRUE;
}

// The reverse of default_client_area: it grows a client rectangle to the outer one. With a frame
// of 8, 31, 8, 8 the rectangle 0, 0, 640, 480 becomes -8, -31, 648, 488.
BOOL WINAPI AdjustWindowRect(RECT *rect, DWORD style, BOOL menu) {
  trace("AdjustWindowRect(%d, %d, %d, %d, 0x%x, %d)", rect->left, rect->top, rect->right,
        rect->bottom, style, menu);
  const RECT frame = frame_of(style);
  rect->left = clamped(int64_t{rect->left} - frame.left);
  rect->top = clamped(int64_t{rect->top} - frame.top);
  rect->right = clamped(int64_t{rect->right} + frame.right);
  rect->bottom = clamped(int64_t{rect->bottom} + frame.bottom);
  return TRUE;
}

int WINAPI GetSystemMetrics(int index) {
  trace("GetSystemMetrics(%d)", index);
  int32_t width = 0, height = 0;
  // The driver gives both sizes at once and is asked only for these two indices; any other index
  // yields 0.
  if (index == SM_CXSCREEN || index == SM_CYSCREEN) platform_driver.screen_size(&width, &height);
  if (index == SM_CXSCREEN) return width;
  if (index == SM_CYSCREEN) return height;
  return 0;
}

// The menu handle is the window's own handle under another type, which is how AppendMenuA finds
// the window again.
HMENU WINAPI GetSystemMenu(HWND handle, BOOL revert) {
  trace("GetSystemMenu(%d)", revert);
  Window *window = window_of(handle);
  return window != nullptr ? reinterpret_cast<HMENU>(window) : nullptr;
}

BOOL WINAPI AppendMenuA(HMENU menu, UINT flags, UINT_PTR id, LPCSTR text) {
  trace("AppendMenuA(0x%x, %lu, %s)", flags, static_cast<unsigned long>(id),
        text != nullptr ? text : "null");
  Window *window = window_of(reinterpret_cast<HWND>(menu));
  // Checked before menu_count is raised, so the entry below stays inside the array. A menu handle
  // whose window is gone fails here too.
  if (window == nullptr || window->menu_count == kMaxMenuEntries) return FALSE;
  MenuEntry &entry = window->menu[window->menu_count++];
  entry.id = id;
  // Text longer than the entry is cut to fit and stays terminated.
  std::snprintf(entry.text, sizeof entry.text, "%s", text != nullptr ? text : "");
  if (platform_driver.menu_appended != nullptr) platform_driver.menu_appended(*window, entry);
  return TRUE;
}

BOOL WINAPI SetWindowTextA(HWND handle, LPCSTR text) {
  trace("SetWindowTextA(%s)", text != nullptr ? text : "null");
  Window *window = window_of(handle);
  if (window == nullptr) return FALSE;
  if (platform_driver.window_caption != nullptr) {
    platform_driver.window_caption(*window, text != nullptr ? text : "");
  }
  return TRUE;
}

// Only the style is kept; the driver sees it with the window's next placement, as Windows
// redraws the frame only with SetWindowPos.
LONG WINAPI SetWindowLongA(HWND handle, int index, LONG value) {
  trace("SetWindowLongA(%d, 0x%x)", index, static_cast<unsigned>(value));
  Window *window = window_of(handle);
  // 0 reports failure, but it is also the answer when the previous style was 0.
  if (window == nullptr || index != GWL_STYLE) return 0;
  const LONG previous = static_cast<LONG>(window->style);
  window->style = static_cast<DWORD>(value);
  return previous;
}

BOOL WINAPI SetWindowPos(HWND handle, HWND insert_after, int x, int y, int width, int height,
                         UINT flags) {
  trace("SetWindowPos(%p, %d, %d, %d, %d, 0x%x)", static_cast<void *>(insert_after), x, y, width,
        height, flags);
  Window *window = window_of(handle);
  if (window == nullptr) return FALSE;
  // Stored before the driver is called, because window_place receives nothing but the window and
  // must find the new place and any style set by SetWindowLongA there.
  window->x = x;
  window->y = y;
  window->width = width;
  window->height = height;
  if (platform_driver.window_place != nullptr) platform_driver.window_place(*window);
  return TRUE;
}

// The size alone, with the origin moved to 0, 0: a client area from 108 to 732 on the screen gives
// a right edge of 624.
BOOL WINAPI GetClientRect(HWND handle, RECT *rect) {
  trace("GetClientRect");
  const Window *window = window_of(handle);
  if (window == nullptr) return FALSE;
  const RECT client = client_area(*window);
  *rect = {0, 0, clamped(int64_t{client.right} - client.left),
           clamped(int64_t{client.bottom} - client.top)};
  return TRUE;
}

BOOL WINAPI ClientToScreen(HWND handle, POINT *point) {
  trace("ClientToScreen(%d, %d)", point->x, point->y);
  const Window *window = window_of(handle);
  if (window == nullptr) return FALSE;
  const RECT client = client_area(*window);
  point->x = clamped(int64_t{point->x} + client.left);
  point->y = clamped(int64_t{point->y} + client.top);
  return TRUE;
}

// Looks in a fixed order: the driver's new events, the queue from the oldest entry on, then
// pending paints. Returns FALSE at once when there is nothing, and waiting is left to WaitMessage.
BOOL WINAPI PeekMessageA(MSG *message, HWND handle, UINT first, UINT last, UINT remove) {
  trace("PeekMessageA(%s, %u, %u, %u)", handle != nullptr ? "window" : "null", first, last, remove);
  // Pumped first, so that events the driver posts now can be returned by this same read.
  if (platform_driver.pump != nullptr) platform_driver.pump();
  // As on Windows, a read of the queue, whatever it finds, is what WaitMessage waits beyond.
  session.posted_since_read = false;
  const bool take = (remove & PM_REMOVE) != 0;
  // Stands in as the receiver of messages posted for the program's window: the window asked for,
  // or else the newest one.
  const Window *target = handle != nullptr ? window_of(handle) : program_window();
  for (int32_t i = 0; i < session.queued; ++i) {
    const Queued &queued = session.queue[i];
    // Skipped, not stopped at: a later entry without a wait may be returned before this one.
    if (queued.wait > 0) continue;
    if (queued.for_thread && handle != nullptr) continue;
    // A read for one window passes over other windows' messages but still accepts those posted for
    // the program's window.
    if (!queued.for_thread && !queued.for_program && handle != nullptr &&
        queued.message.hwnd != handle) {
      continue;
    }
    *message = queued.message;
    if (queued.for_program) message->hwnd = handle_of(target);
    if (take) {
      // Closes the gap so the rest keep their order. For the last entry the size is 0 and nothing
      // moves. Without PM_REMOVE the entry stays and the next matching read finds it again.
      std::memmove(&session.queue[i], &session.queue[i + 1],
                   sizeof(Queued) * static_cast<size_t>(session.queued - i - 1));
      --session.queued;
    }
    return TRUE;
  }
  pass_one_wait();
  // A paint comes when nothing else is waiting, as on Windows.
  for (Window &window : session.windows) {
    if (!window.exists || !window.paint_pending) continue;
    if (handle != nullptr && handle_of(&window) != handle) continue;
    // A read without PM_REMOVE leaves the paint pending, so it is offered again until it is taken
    // or DefWindowProcA handles it.
    if (take) window.paint_pending = false;
    *message = MSG{handle_of(&window), WM_PAINT, 0, 0, platform_driver.tick_count(), {0, 0}};
    return TRUE;
  }
  return FALSE;
}

// Returns once a message has come since the queue was last read (a paint waiting counts), or
// when the driver's wait ends: a caller loops back to its PeekMessageA either way.
BOOL WINAPI WaitMessage() {
  trace("WaitMessage");
  if (platform_driver.pump != nullptr) platform_driver.pump();
  // Tests for a post since the last read, not for an empty queue: an entry that an earlier read
  // left behind does not keep this call from waiting. The pump above runs first because what it
  // posts sets this flag.
  bool waiting = session.posted_since_read;
  for (const Window &window : session.windows)
    waiting = waiting || (window.exists && window.paint_pending);
  if (!waiting && platform_driver.wait_for_events != nullptr) platform_driver.wait_for_events();
  return TRUE;
}

// Makes no character messages from keys, and FALSE tells the caller so.
BOOL WINAPI TranslateMessage(const MSG *message) {
  trace("TranslateMessage(0x%x)", message->message);
  return FALSE;
}

LRESULT WINAPI DispatchMessageA(const MSG *message) {
  trace("DispatchMessageA(0x%x, %lu)", message->message,
        static_cast<unsigned long>(message->wParam));
  return send(message->hwnd, message->message, message->wParam, message->lParam);
}

// The default handling. Follow-up messages go back through the window procedure with send, so the
// program can step in at each stage: Alt+F4 becomes WM_SYSCOMMAND with SC_CLOSE, which comes back
// here and becomes WM_CLOSE. WM_CLOSE itself has no default action here; closing is up to the
// program.
LRESULT WINAPI DefWindowProcA(HWND handle, UINT message, WPARAM wparam, LPARAM lparam) {
  trace("DefWindowProcA(0x%x, %lu)", message, static_cast<unsigned long>(wparam));
  Window *window = window_of(handle);
  if (window == nullptr) return 0;
  // Bit 29 of a key message says that Alt was held. F10 also arrives as WM_SYSKEYDOWN, but without
  // this bit.
  constexpr LPARAM kAltContext = LPARAM{1} << 29;
  if (message == WM_SYSKEYDOWN && (lparam & kAltContext) != 0) {
    // Alt+F4 closes, Alt+Space opens the window menu.
    if ((wparam & 0xFF) == VK_F4) return send(handle, WM_SYSCOMMAND, SC_CLOSE, 0);
    if ((wparam & 0xFF) == VK_SPACE) return send(handle, WM_SYSCOMMAND, SC_KEYMENU, ' ');
  } else if (message == WM_RBUTTONUP) {
    // The right button's release asks for the context menu, at the pointer on the screen.
    const RECT client = client_area(*window);
    // The client position is packed as two signed 16-bit halves. Through int16_t a low half of
    // 0xFFFB reads as -5, and with a client area starting at 108 it gives 103; unsigned it would
    // be 65531.
    const LONG x = clamped(int64_t{static_cast<int16_t>(lparam & 0xFFFF)} + client.left);
    const LONG y = clamped(int64_t{static_cast<int16_t>((lparam >> 16) & 0xFFFF)} + client.top);
    // Each half passes through uint16_t, or the sign bits of a negative x would overwrite y.
    return send(handle, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(handle),
                static_cast<LPARAM>((static_cast<uintptr_t>(static_cast<uint16_t>(y)) << 16) |
                                    static_cast<uint16_t>(x)));
  } else if (message == WM_CONTEXTMENU) {
    // Where the desktop shows no menu of the window's own, the context menu is the window menu.
    offer_window_menu(*window);
  }
  if (message == WM_PAINT) {
    // Needed for a paint read without PM_REMOVE, which would otherwise be returned by every later
    // read.
    window->paint_pending = false;
  } else if (message == WM_SETCURSOR) {
    // The class's cursor, where it has one.
    if (window->cursor != nullptr && platform_driver.cursor_show != nullptr) {
      platform_driver.cursor_show(true);
    }
  } else if (message == WM_SYSCOMMAND) {
    // Windows keeps the low four bits of the command for itself, so they are masked off: 0xF063
    // counts as 0xF060, SC_CLOSE.
    if ((wparam & 0xFFF0) == SC_CLOSE) return send(handle, WM_CLOSE, 0, 0);
    if ((wparam & 0xFFF0) == SC_KEYMENU) {
      // Only the space key opens the window menu. Other menu keys end here without effect and do
      // not reach the driver's window_command.
      if (lparam == ' ') offer_window_menu(*window);
      return 0;
    }
    if (platform_driver.window_command != nullptr) {
      platform_driver.window_command(*window, wparam & 0xFFF0);
    }
  }
  return 0;
}

BOOL WINAPI SystemParametersInfoA(UINT action, UINT param, void *data, UINT profile) {
  trace("SystemParametersInfoA(%u, %u, %s, %u)", action, param, data != nullptr ? "data" : "null",
        profile);
  if (action == SPI_GETSCREENSAVEACTIVE) {
    // The fault switch covers only the query. A null data pointer is turned away before the driver
    // could write through it.
    if (fails(Call::kScreensaverQuery) || data == nullptr) return FALSE;
    return platform_driver.screensaver_get(static_cast<BOOL *>(data)) ? TRUE : FALSE;
  }
  if (action == SPI_SETSCREENSAVEACTIVE) {
    return platform_driver.screensaver_set(param != 0) ? TRUE : FALSE;
  }
  return FALSE;
}

// A window's device context is the window itself: its only use here is the display's refresh.
HDC WINAPI GetDC(HWND handle) {
  trace("GetDC");
  // Null for a window that does not exist, so a context is only handed out for a living one.
  return window_of(handle) != nullptr ? reinterpret_cast<HDC>(handle) : nullptr;
}

int WINAPI ReleaseDC(HWND handle, HDC context) {
  trace("ReleaseDC");
  // There is nothing to free. The result is 1 only if the context came from this same window.
  return context != nullptr && reinterpret_cast<HWND>(context) == handle ? 1 : 0;
}

int WINAPI GetDeviceCaps(HDC context, int index) {
  trace("GetDeviceCaps(%d)", index);
  const Window *window = window_of(reinterpret_cast<HWND>(context));
  if (index != VREFRESH || window == nullptr || platform_driver.refresh_rate == nullptr) return 0;
  const int32_t hertz = platform_driver.refresh_rate(*window);
  // 0 stands for no known rate, so a driver's zero or negative answer looks the same to the caller
  // as a missing hook.
  return hertz > 0 ? hertz : 0;
}
