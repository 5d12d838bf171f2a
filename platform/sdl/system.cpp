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

// The folder that GetSystemDirectoryA names; the loader knows DirectDraw by that path too.
constexpr char kSystemDirectory[] = "C:\\Windows\\System32";
constexpr char kSystemDdraw[] = "C:\\Windows\\System32\\ddraw.dll";
DWORD last_error;

HMODULE as_module(char &tag) {
  return reinterpret_cast<HMODULE>(&tag);
}

bool named(const char *value) {
  return value != nullptr && *value != '\0';
}

// The one line a user sees when there is no display: which one could not be opened.
void report_no_display(const char *x_display, const char *wayland_display) {
  const char *program = program_invocation_short_name;
  if (!named(x_display) && !named(wayland_display)) {
    std::fprintf(stderr, "%s: no display to open: neither DISPLAY nor WAYLAND_DISPLAY is set\n",
                 program);
  } else if (named(wayland_display) && named(x_display)) {
    std::fprintf(stderr, "%s: cannot open the Wayland display \"%s\" or the X display \"%s\"\n",
                 program, wayland_display, x_display);
  } else if (named(wayland_display)) {
    std::fprintf(stderr, "%s: cannot open the Wayland display \"%s\"\n", program, wayland_display);
  } else {
    std::fprintf(stderr, "%s: cannot open the X display \"%s\"\n", program, x_display);
  }
}

}  // namespace

bool video_ready() {
  if (SDL_WasInit(SDL_INIT_VIDEO) != 0) return true;
  static bool reported = false;
  if (reported) return false;
  // The presenter switches the screensaver itself; SDL would otherwise inhibit it on its own.
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  // The window surface goes to the display as it is (on X11 through shared memory), rather
  // than through a texture of a renderer: our blit has already put the frame there.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // The quit signals are ours, all four alike.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  const char *x_display = std::getenv("DISPLAY");
  const char *wayland_display = std::getenv("WAYLAND_DISPLAY");
  // Only the display the environment names is tried, so that no other driver's probe has its
  // say; a driver the user names is left to SDL.
  if (!named(std::getenv("SDL_VIDEODRIVER"))) {
    if (!named(x_display) && !named(wayland_display)) {
      report_no_display(x_display, wayland_display);
      reported = true;
      return false;
    }
    if (!named(wayland_display)) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  }
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    report_no_display(x_display, wayland_display);
    reported = true;
    return false;
  }
  const char *driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr || std::strcmp(driver, "dummy") == 0 ||
      std::strcmp(driver, "offscreen") == 0) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    // SDL falls back to these when the display named cannot be opened.
    if (named(std::getenv("SDL_VIDEODRIVER"))) {
      std::fprintf(stderr, "%s: SDL's %s video driver shows nothing: no display to open\n",
                   program_invocation_short_name, driver != nullptr ? driver : "(none)");
    } else {
      report_no_display(x_display, wayland_display);
    }
    reported = true;
    return false;
  }
  // Whatever way the process ends through exit, SDL gives back the display and the screensaver;
  // a display that went away ends it without that.
  static bool registered = false;
  if (!registered) {
    std::atexit(SDL_Quit);
    watch_x_connection();
    registered = true;
  }
  return true;
}

}  // namespace sdl_backend

using namespace sdl_backend;

HMODULE WINAPI LoadLibraryExA(LPCSTR name, HANDLE, DWORD) {
  if (name != nullptr &&
      (strcasecmp(name, "ddraw.dll") == 0 || strcasecmp(name, kSystemDdraw) == 0)) {
    return as_module(ddraw_module);
  }
  last_error = ERROR_MOD_NOT_FOUND;
  return nullptr;
}

DWORD WINAPI GetLastError(void) {
  return last_error;
}

UINT WINAPI GetSystemDirectoryA(char *buffer, UINT size) {
  if (size < sizeof kSystemDirectory) return sizeof kSystemDirectory;
  std::memcpy(buffer, kSystemDirectory, sizeof kSystemDirectory);
  return sizeof kSystemDirectory - 1;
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
