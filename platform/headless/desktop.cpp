// The in-memory desktop's state, its controls, and the KERNEL32 and USER32 calls our code makes.

#include "platform/headless/desktop.h"

#include <strings.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace headless {

Desktop desktop;

namespace {

constexpr int kMaxWindows = 8;
constexpr int kMaxClasses = 8;
constexpr int kMaxQueued = 256;
constexpr size_t kLogSize = 64 * 1024;
constexpr WPARAM kSysCommandClose = 0xF060;  // what the caption's close button sends

struct WindowClass {
  char name[128];
  WNDPROC proc;
};

struct Queued {
  MSG message;
  bool for_thread;
  int32_t wait;  // empty pumps still to pass before it can be seen
};

struct Session {
  Window windows[kMaxWindows];
  int32_t window_count;
  WindowClass classes[kMaxClasses];
  int32_t class_count;
  Queued queue[kMaxQueued];
  int32_t queued;
  char log[kLogSize];
  size_t log_length;
  bool logging;
};

Session session;

// Fake module handles: only their identity matters.
char program_module, ddraw_module, arrow_cursor;

HMODULE as_module(char &tag) {
  return reinterpret_cast<HMODULE>(&tag);
}

Window *latest_window() {
  for (int32_t i = session.window_count - 1; i >= 0; --i) {
    if (session.windows[i].exists) return &session.windows[i];
  }
  return nullptr;
}

HWND handle_of(Window *window) {
  return reinterpret_cast<HWND>(window);
}

void post(UINT message, WPARAM wparam, LPARAM lparam, bool for_thread, int32_t wait) {
  if (session.queued == kMaxQueued) std::abort();  // a test scripted far too much
  session.queue[session.queued++] = {MSG{nullptr, message, wparam, lparam, 0, {0, 0}}, for_thread,
                                     wait};
}

LRESULT send(HWND handle, UINT message, WPARAM wparam, LPARAM lparam) {
  Window *window = window_of(handle);
  return window != nullptr ? window->proc(handle, message, wparam, lparam) : 0;
}

}  // namespace

void make_screen() {
  const int32_t bpp = bytes_per_pixel(desktop.format);
  desktop.pitch = desktop.screen_width * bpp + desktop.padding;
  desktop.screen.assign(static_cast<size_t>(desktop.pitch) * desktop.screen_height, 0);
  for (int32_t y = 0; y < desktop.screen_height; ++y) {
    uint8_t *row = desktop.screen.data() + static_cast<size_t>(y) * desktop.pitch;
    std::memset(row + desktop.screen_width * bpp, kHeadlessPadByte, desktop.padding);
  }
}

bool fails(HeadlessCall call) {
  const int index = static_cast<int>(call);
  const uint32_t count = ++desktop.calls[index];
  const uint32_t at = desktop.fail_at[index];
  return at == UINT32_MAX || (at != 0 && count == at);
}

void log_call(const char *format, ...) {
  if (!session.logging) return;
  const size_t room = kLogSize - session.log_length;
  va_list arguments;
  va_start(arguments, format);
  char line[512];
  const int length = std::vsnprintf(line, sizeof line - 1, format, arguments);
  va_end(arguments);
  if (length < 0 || static_cast<size_t>(length) + 2 > room) return;
  std::memcpy(session.log + session.log_length, line, static_cast<size_t>(length));
  session.log_length += static_cast<size_t>(length);
  session.log[session.log_length++] = '\n';
  session.log[session.log_length] = '\0';
}

int32_t bytes_per_pixel(const DDPIXELFORMAT &format) {
  return static_cast<int32_t>((format.dwRGBBitCount + 7) / 8);
}

Window *window_of(HWND handle) {
  for (Window &window : session.windows) {
    if (handle_of(&window) == handle) return window.exists ? &window : nullptr;
  }
  return nullptr;
}

RECT client_in_screen(const Window &window) {
  RECT frame{0, 0, 0, 0};
  if ((window.style & WS_OVERLAPPEDWINDOW) != 0) {
    frame = {kHeadlessFrame, kHeadlessFrame + kHeadlessCaption, kHeadlessFrame, kHeadlessFrame};
  }
  const LONG left = window.x + frame.left, top = window.y + frame.top;
  const LONG width = window.width - frame.left - frame.right;
  const LONG height = window.height - frame.top - frame.bottom;
  return {left, top, left + (width > 0 ? width : 0), top + (height > 0 ? height : 0)};
}

}  // namespace headless

using namespace headless;

void headless_reset() {
  desktop.screen_width = 1024;
  desktop.screen_height = 768;
  desktop.format = {32, DDPF_RGB, 0, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0};
  desktop.padding = 0;
  desktop.screensaver = TRUE;
  std::memset(desktop.fail_at, 0, sizeof desktop.fail_at);
  std::memset(desktop.calls, 0, sizeof desktop.calls);
  const HeadlessMode modes[] = {
      {640, 480, 32, DDPF_RGB, 0x00FF0000, 0x0000FF00, 0x000000FF},
      {640, 480, 24, DDPF_RGB, 0x00FF0000, 0x0000FF00, 0x000000FF},
      {640, 480, 16, DDPF_RGB, 0xF800, 0x07E0, 0x001F},
  };
  headless_set_display_modes(modes, 3);
  desktop.mode_changed = false;
  desktop.max_back_buffers = 2;
  desktop.busy_flips = 0;
  desktop.cursor_hidden = false;
  desktop.refuse_search_flags = false;
  headless_set_system_directory(kHeadlessSystemDirectory);
  desktop.last_error = 0;
  desktop.refuse_offscreen_blits = false;
  make_screen();
  session.window_count = 0;
  session.class_count = 0;
  session.queued = 0;
  session.log_length = 0;
  session.log[0] = '\0';
  session.logging = true;
  ddraw_reset();
}

void headless_set_screen_size(int32_t width, int32_t height) {
  desktop.screen_width = width;
  desktop.screen_height = height;
  make_screen();
}

void headless_refuse_search_flags(bool refuse) {
  desktop.refuse_search_flags = refuse;
}

void headless_set_system_directory(const char *path) {
  std::snprintf(desktop.system_directory, sizeof desktop.system_directory, "%s", path);
}

void headless_refuse_offscreen_blits(bool refuse) {
  desktop.refuse_offscreen_blits = refuse;
}

void headless_set_display_format(DWORD flags, DWORD bit_count, DWORD red, DWORD green, DWORD blue) {
  desktop.format = {32, flags, 0, bit_count, red, green, blue, 0};
  make_screen();
}

void headless_set_pitch_padding(int32_t bytes) {
  desktop.padding = bytes;
  make_screen();
}

void headless_set_display_modes(const HeadlessMode *modes, int32_t count) {
  constexpr int32_t kRoom = sizeof desktop.modes / sizeof desktop.modes[0];
  desktop.mode_count = count < kRoom ? count : kRoom;
  for (int32_t i = 0; i < desktop.mode_count; ++i)
    desktop.modes[i] = modes[i];
}

void headless_set_max_back_buffers(DWORD count) {
  desktop.max_back_buffers = count;
}

void headless_set_busy_flips(int32_t count) {
  desktop.busy_flips = count;
}

HeadlessDisplay headless_display() {
  return {desktop.screen_width, desktop.screen_height, desktop.format.dwRGBBitCount,
          desktop.mode_changed};
}

bool headless_cursor_hidden() {
  return desktop.cursor_hidden;
}

HeadlessScreen headless_back_buffer() {
  return ddraw_back_buffer();
}

void headless_fail(HeadlessCall call, uint32_t occurrence) {
  desktop.fail_at[static_cast<int>(call)] = occurrence == 0 ? UINT32_MAX : occurrence;
}

void headless_post(UINT message, WPARAM wparam, LPARAM lparam) {
  post(message, wparam, lparam, false, 0);
}

void headless_post_later(UINT message, WPARAM wparam, LPARAM lparam, int32_t frames) {
  post(message, wparam, lparam, false, frames);
}

void headless_post_thread(UINT message, WPARAM wparam, LPARAM lparam) {
  post(message, wparam, lparam, true, 0);
}

int32_t headless_queued() {
  return session.queued;
}

void headless_lose_surfaces() {
  ddraw_lose_surfaces();
}

void headless_set_screensaver(BOOL active) {
  desktop.screensaver = active;
}

BOOL headless_screensaver() {
  return desktop.screensaver;
}

int32_t headless_live_objects() {
  return ddraw_live_objects();
}

const char *headless_log() {
  return session.log;
}

void headless_clear_log() {
  session.log_length = 0;
  session.log[0] = '\0';
}

void headless_set_logging(bool on) {
  session.logging = on;
}

HeadlessScreen headless_screen() {
  return {desktop.screen.data(), desktop.screen_width, desktop.screen_height, desktop.pitch,
          bytes_per_pixel(desktop.format)};
}

HeadlessScreen headless_offscreen() {
  return ddraw_offscreen();
}

RECT headless_window_rect() {
  const Window *window = latest_window();
  if (window == nullptr) return {0, 0, 0, 0};
  return {window->x, window->y, window->x + window->width, window->y + window->height};
}

RECT headless_client_rect() {
  const Window *window = latest_window();
  return window != nullptr ? client_in_screen(*window) : RECT{0, 0, 0, 0};
}

// KERNEL32

HMODULE WINAPI LoadLibraryExA(LPCSTR name, HANDLE file, DWORD flags) {
  log_call("LoadLibraryExA(%s, %p, 0x%x)", name, file, flags);
  desktop.last_error = ERROR_MOD_NOT_FOUND;
  if (fails(HeadlessCall::kLoadLibrary)) return nullptr;
  constexpr DWORD kSearchFlags = LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32;
  if (desktop.refuse_search_flags && (flags & kSearchFlags) != 0) {
    desktop.last_error = ERROR_INVALID_PARAMETER;
    return nullptr;
  }
  char system_path[sizeof desktop.system_directory + 16];
  std::snprintf(system_path, sizeof system_path, "%s\\ddraw.dll", desktop.system_directory);
  if (strcasecmp(name, "ddraw.dll") != 0 && strcasecmp(name, system_path) != 0) return nullptr;
  desktop.last_error = 0;
  return as_module(ddraw_module);
}

DWORD WINAPI GetLastError(void) {
  return desktop.last_error;
}

UINT WINAPI GetSystemDirectoryA(char *buffer, UINT size) {
  log_call("GetSystemDirectoryA(%u)", size);
  if (fails(HeadlessCall::kGetSystemDirectory)) return 0;
  const UINT length = static_cast<UINT>(std::strlen(desktop.system_directory));
  if (length >= size) return length + 1;
  std::memcpy(buffer, desktop.system_directory, length + 1);
  return length;
}

FARPROC WINAPI GetProcAddress(HMODULE module, LPCSTR name) {
  log_call("GetProcAddress(%s)", name);
  if (fails(HeadlessCall::kGetProcAddress)) return nullptr;
  if (module != as_module(ddraw_module) || std::strcmp(name, "DirectDrawCreate") != 0) {
    return nullptr;
  }
  return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&direct_draw_create));
}

BOOL WINAPI FreeLibrary(HMODULE module) {
  log_call("FreeLibrary");
  return module == as_module(ddraw_module) ? TRUE : FALSE;
}

HMODULE WINAPI GetModuleHandleA(LPCSTR name) {
  log_call("GetModuleHandleA(%s)", name != nullptr ? name : "null");
  return name == nullptr ? as_module(program_module) : nullptr;
}

void WINAPI Sleep(DWORD milliseconds) {
  log_call("Sleep(%u)", milliseconds);
}

MMRESULT WINAPI timeBeginPeriod(UINT milliseconds) {
  log_call("timeBeginPeriod(%u)", milliseconds);
  return 0;
}

void WINAPI ExitProcess(UINT status) {
  log_call("ExitProcess(%u)", status);
  std::exit(static_cast<int>(status));
}

// USER32

HICON WINAPI LoadIconA(HINSTANCE module, LPCSTR name) {
  log_call("LoadIconA(%s, %s)", module == as_module(program_module) ? "program" : "other", name);
  return nullptr;  // the program carries no resources
}

HCURSOR WINAPI LoadCursorA(HINSTANCE module, LPCSTR name) {
  const bool arrow = module == nullptr && name == IDC_ARROW;
  log_call("LoadCursorA(%s)", arrow ? "IDC_ARROW" : "other");
  return arrow ? reinterpret_cast<HCURSOR>(&arrow_cursor) : nullptr;
}

HCURSOR WINAPI SetCursor(HCURSOR cursor) {
  log_call("SetCursor(%s)", cursor == nullptr ? "null" : "cursor");
  const HCURSOR previous =
      desktop.cursor_hidden ? nullptr : reinterpret_cast<HCURSOR>(&arrow_cursor);
  desktop.cursor_hidden = cursor == nullptr;
  return previous;
}

ATOM WINAPI RegisterClassA(const WNDCLASSA *window_class) {
  const WNDCLASSA &c = *window_class;
  log_call(
      "RegisterClassA(%s, style=0x%x, extra=%d/%d, instance=%s, icon=%p, cursor=%s, "
      "brush=%p, menu=%s)",
      c.lpszClassName, c.style, c.cbClsExtra, c.cbWndExtra,
      c.hInstance == nullptr                     ? "null"
      : c.hInstance == as_module(program_module) ? "program"
                                                 : "other",
      static_cast<void *>(c.hIcon),
      c.hCursor == nullptr                                    ? "null"
      : c.hCursor == reinterpret_cast<HCURSOR>(&arrow_cursor) ? "arrow"
                                                              : "other",
      static_cast<void *>(c.hbrBackground), c.lpszMenuName != nullptr ? c.lpszMenuName : "null");
  if (session.class_count == kMaxClasses || c.lpfnWndProc == nullptr) return 0;
  WindowClass &stored = session.classes[session.class_count++];
  std::snprintf(stored.name, sizeof stored.name, "%s", c.lpszClassName);
  stored.proc = c.lpfnWndProc;
  return static_cast<ATOM>(session.class_count);
}

HWND WINAPI CreateWindowExA(DWORD ex_style, LPCSTR class_name, LPCSTR caption, DWORD style, int x,
                            int y, int width, int height, HWND parent, HMENU menu,
                            HINSTANCE instance, void *param) {
  log_call("CreateWindowExA(0x%x, %s, %s, 0x%x, %d, %d, %d, %d, %p, %p, %p, %p)", ex_style,
           class_name, caption, style, x, y, width, height, static_cast<void *>(parent),
           static_cast<void *>(menu), static_cast<void *>(instance), param);
  if (fails(HeadlessCall::kCreateWindow)) return nullptr;
  WNDPROC proc = nullptr;
  for (int32_t i = 0; i < session.class_count; ++i) {
    if (std::strcmp(session.classes[i].name, class_name) == 0) proc = session.classes[i].proc;
  }
  if (proc == nullptr || session.window_count == kMaxWindows) return nullptr;
  Window &window = session.windows[session.window_count++];
  window = {true, proc, style, x, y, width, height, 0};
  return handle_of(&window);
}

BOOL WINAPI ShowWindow(HWND window, int show) {
  log_call("ShowWindow(%d)", show);
  return window_of(window) != nullptr ? TRUE : FALSE;
}

BOOL WINAPI DestroyWindow(HWND handle) {
  Window *window = window_of(handle);
  log_call("DestroyWindow(%s)", window != nullptr ? "window" : "none");
  if (window == nullptr) return FALSE;
  window->exists = false;
  return TRUE;
}

BOOL WINAPI AdjustWindowRect(RECT *rect, DWORD style, BOOL menu) {
  log_call("AdjustWindowRect(%d, %d, %d, %d, 0x%x, %d)", rect->left, rect->top, rect->right,
           rect->bottom, style, menu);
  if ((style & WS_OVERLAPPEDWINDOW) != 0) {
    rect->left -= kHeadlessFrame;
    rect->top -= kHeadlessFrame + kHeadlessCaption;
    rect->right += kHeadlessFrame;
    rect->bottom += kHeadlessFrame;
  }
  return TRUE;
}

int WINAPI GetSystemMetrics(int index) {
  log_call("GetSystemMetrics(%d)", index);
  if (index == SM_CXSCREEN) return desktop.screen_width;
  if (index == SM_CYSCREEN) return desktop.screen_height;
  return 0;
}

HMENU WINAPI GetSystemMenu(HWND handle, BOOL revert) {
  log_call("GetSystemMenu(%d)", revert);
  Window *window = window_of(handle);
  return window != nullptr ? reinterpret_cast<HMENU>(window) : nullptr;
}

BOOL WINAPI AppendMenuA(HMENU menu, UINT flags, UINT_PTR id, LPCSTR text) {
  log_call("AppendMenuA(0x%x, %lu, %s)", flags, static_cast<unsigned long>(id), text);
  Window *window = window_of(reinterpret_cast<HWND>(menu));
  if (window == nullptr) return FALSE;
  ++window->menu_entries;
  return TRUE;
}

BOOL WINAPI SetWindowPos(HWND handle, HWND insert_after, int x, int y, int width, int height,
                         UINT flags) {
  log_call("SetWindowPos(%p, %d, %d, %d, %d, 0x%x)", static_cast<void *>(insert_after), x, y, width,
           height, flags);
  Window *window = window_of(handle);
  if (window == nullptr) return FALSE;
  window->x = x;
  window->y = y;
  window->width = width;
  window->height = height;
  return TRUE;
}

BOOL WINAPI GetClientRect(HWND handle, RECT *rect) {
  log_call("GetClientRect");
  const Window *window = window_of(handle);
  if (window == nullptr) return FALSE;
  const RECT client = client_in_screen(*window);
  *rect = {0, 0, client.right - client.left, client.bottom - client.top};
  return TRUE;
}

BOOL WINAPI ClientToScreen(HWND handle, POINT *point) {
  log_call("ClientToScreen(%d, %d)", point->x, point->y);
  const Window *window = window_of(handle);
  if (window == nullptr) return FALSE;
  const RECT client = client_in_screen(*window);
  point->x += client.left;
  point->y += client.top;
  return TRUE;
}

BOOL WINAPI PeekMessageA(MSG *message, HWND window, UINT first, UINT last, UINT remove) {
  log_call("PeekMessageA(%s, %u, %u, %u)", window != nullptr ? "window" : "null", first, last,
           remove);
  Window *target = window != nullptr ? window_of(window) : latest_window();
  for (int32_t i = 0; i < session.queued; ++i) {
    const Queued &queued = session.queue[i];
    if (queued.wait > 0 || (queued.for_thread && window != nullptr)) continue;
    *message = queued.message;
    if (!queued.for_thread) message->hwnd = handle_of(target);
    if ((remove & PM_REMOVE) != 0) {
      std::memmove(&session.queue[i], &session.queue[i + 1],
                   sizeof(Queued) * static_cast<size_t>(session.queued - i - 1));
      --session.queued;
    }
    return TRUE;
  }
  for (int32_t i = 0; i < session.queued; ++i) {
    if (session.queue[i].wait > 0) --session.queue[i].wait;
  }
  return FALSE;
}

BOOL WINAPI TranslateMessage(const MSG *message) {
  log_call("TranslateMessage(0x%x)", message->message);
  return FALSE;
}

LRESULT WINAPI DispatchMessageA(const MSG *message) {
  log_call("DispatchMessageA(0x%x, %lu)", message->message,
           static_cast<unsigned long>(message->wParam));
  return send(message->hwnd, message->message, message->wParam, message->lParam);
}

LRESULT WINAPI DefWindowProcA(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  log_call("DefWindowProcA(0x%x, %lu)", message, static_cast<unsigned long>(wparam));
  if (message == WM_SYSCOMMAND && (wparam & 0xFFF0) == kSysCommandClose) {
    return send(window, WM_CLOSE, 0, 0);
  }
  (void)lparam;
  return 0;
}

BOOL WINAPI SystemParametersInfoA(UINT action, UINT param, void *data, UINT profile) {
  log_call("SystemParametersInfoA(%u, %u, %s, %u)", action, param,
           data != nullptr ? "data" : "null", profile);
  if (action == SPI_GETSCREENSAVEACTIVE) {
    if (fails(HeadlessCall::kScreensaverQuery) || data == nullptr) return FALSE;
    *static_cast<BOOL *>(data) = desktop.screensaver;
    return TRUE;
  }
  if (action == SPI_SETSCREENSAVEACTIVE) {
    desktop.screensaver = param != 0 ? TRUE : FALSE;
    return TRUE;
  }
  for (int32_t i = 0; i < session.queued; ++i) {
    if (session.queue[i].wait > 0) --session.queue[i].wait;
  }
  return FALSE;
}
