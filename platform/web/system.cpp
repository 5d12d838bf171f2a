// KERNEL32 in the page: the library load that hands out our DirectDraw, the page's clock and
// counter, sleeping as the browser's turn, exiting, the screensaver as the screen wake lock, and
// a message box as a message on the page.

#include <emscripten.h>
#include <strings.h>

#include <cstdlib>
#include <cstring>

#include "platform/web/backend.h"

namespace {

// Fake module handles: only their identity matters.
char program_module, ddraw_module;

HMODULE as_module(char &tag) {
  return reinterpret_cast<HMODULE>(&tag);
}

bool screensaver_active = true;
DWORD last_error;

}  // namespace

// The page's loader knows DirectDraw by its name alone and takes any search flags.
HMODULE WINAPI LoadLibraryExA(LPCSTR name, HANDLE, DWORD) {
  if (name != nullptr && strcasecmp(name, "ddraw.dll") == 0) return as_module(ddraw_module);
  last_error = ERROR_MOD_NOT_FOUND;
  return nullptr;
}

DWORD WINAPI GetLastError(void) {
  return last_error;
}

// A page has no system folder.
UINT WINAPI GetSystemDirectoryA(char *, UINT) {
  last_error = ERROR_MOD_NOT_FOUND;
  return 0;
}

FARPROC WINAPI GetProcAddress(HMODULE module, LPCSTR name) {
  if (module != as_module(ddraw_module) || std::strcmp(name, "DirectDrawCreate") != 0) {
    return nullptr;
  }
  return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&web_backend::direct_draw_create));
}

BOOL WINAPI FreeLibrary(HMODULE module) {
  return module == as_module(ddraw_module) ? TRUE : FALSE;
}

HMODULE WINAPI GetModuleHandleA(LPCSTR name) {
  return name == nullptr ? as_module(program_module) : nullptr;
}

// The page's one thread is the browser's too: giving up the time slice is its turn until the
// next animation frame, and a longer sleep waits for a timer that long.
void WINAPI Sleep(DWORD milliseconds) {
  const double until = emscripten_get_now() + milliseconds;
  do {
    web_yield(static_cast<double>(milliseconds));
  } while (milliseconds != 0 && emscripten_get_now() < until);
}

// The page's clock in microseconds stands in for the high-resolution counter.
BOOL WINAPI QueryPerformanceCounter(LARGE_INTEGER *count) {
  count->QuadPart = static_cast<int64_t>(emscripten_get_now() * 1000.0);
  return TRUE;
}

BOOL WINAPI QueryPerformanceFrequency(LARGE_INTEGER *frequency) {
  frequency->QuadPart = 1000000;
  return TRUE;
}

// The browser's timers already wake to the millisecond.
MMRESULT WINAPI timeBeginPeriod(UINT) {
  return 0;
}

// The message goes on the page, where a dialog would hold up everything else in it.
int WINAPI MessageBoxA(HWND, LPCSTR text, LPCSTR, UINT) {
  web_show_message(text != nullptr ? text : "");
  return 1;  // OK
}

void WINAPI ExitProcess(UINT status) {
  std::exit(static_cast<int>(status));
}

// Milliseconds since the page started, wrapping at 32 bits.
DWORD WINAPI GetTickCount(void) {
  return static_cast<DWORD>(static_cast<uint64_t>(emscripten_get_now()));
}

BOOL WINAPI SystemParametersInfoA(UINT action, UINT param, void *data, UINT) {
  if (action == SPI_GETSCREENSAVEACTIVE && data != nullptr) {
    *static_cast<BOOL *>(data) = screensaver_active ? TRUE : FALSE;
    return TRUE;
  }
  if (action == SPI_SETSCREENSAVEACTIVE) {
    screensaver_active = param != 0;
    web_keep_awake(screensaver_active ? 0 : 1);
    return TRUE;
  }
  return FALSE;
}
