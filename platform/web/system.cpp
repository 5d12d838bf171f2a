// KERNEL32 in the page: the library load that hands out our DirectDraw, the page's clock,
// sleeping as the browser's turn, exiting, and the screensaver as the screen wake lock.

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

// The page's one thread is the browser's too: giving up the time slice is its turn, for a
// yield until the next animation frame, and for a longer sleep at least that long.
void WINAPI Sleep(DWORD milliseconds) {
  const double until = emscripten_get_now() + milliseconds;
  do {
    web_yield();
  } while (emscripten_get_now() < until);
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
