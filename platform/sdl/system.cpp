// KERNEL32 on SDL and POSIX: the library load that hands out our DirectDraw, sleeping, exiting.

#include <sched.h>
#include <strings.h>
#include <time.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/sdl/backend.h"

namespace sdl_backend {
namespace {

// Fake module handles: only their identity matters.
char program_module, ddraw_module;

HMODULE as_module(char &tag) {
  return reinterpret_cast<HMODULE>(&tag);
}

}  // namespace

bool video_ready() {
  if (SDL_WasInit(SDL_INIT_VIDEO) != 0) return true;
  // The presenter switches the screensaver itself; SDL would otherwise inhibit it on its own.
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  // The window surface goes to the display as it is (on X11 through shared memory), rather
  // than through a texture of a renderer: our blit has already put the frame there.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  const char *driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr || std::strcmp(driver, "dummy") == 0 ||
      std::strcmp(driver, "offscreen") == 0) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  // Whatever way the process ends through exit, SDL gives back the display and the screensaver.
  static bool registered = false;
  if (!registered) {
    std::atexit(SDL_Quit);
    registered = true;
  }
  return true;
}

}  // namespace sdl_backend

using namespace sdl_backend;

HMODULE WINAPI LoadLibraryExA(LPCSTR name, HANDLE, DWORD) {
  return name != nullptr && strcasecmp(name, "ddraw.dll") == 0 ? as_module(ddraw_module) : nullptr;
}

FARPROC WINAPI GetProcAddress(HMODULE module, LPCSTR name) {
  if (module != as_module(ddraw_module) || std::strcmp(name, "DirectDrawCreate") != 0) {
    return nullptr;
  }
  return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&direct_draw_create));
}

BOOL WINAPI FreeLibrary(HMODULE module) {
  return module == as_module(ddraw_module) ? TRUE : FALSE;
}

HMODULE WINAPI GetModuleHandleA(LPCSTR name) {
  return name == nullptr ? as_module(program_module) : nullptr;
}

void WINAPI Sleep(DWORD milliseconds) {
  if (milliseconds == 0) {
    sched_yield();
    return;
  }
  timespec wait{static_cast<time_t>(milliseconds / 1000),
                static_cast<long>(milliseconds % 1000) * 1000000L};
  while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
  }
}

// Programs here run from a terminal, and a message for the user goes there: errors to the error
// stream, anything else to the output, as a terminal's user expects of --help.
int WINAPI MessageBoxA(HWND, LPCSTR text, LPCSTR, UINT type) {
  std::FILE *stream = (type & MB_ICONERROR) != 0 ? stderr : stdout;
  std::fputs(text, stream);
  std::fflush(stream);
  return 1;  // IDOK
}

void WINAPI ExitProcess(UINT status) {
  std::exit(static_cast<int>(status));
}
