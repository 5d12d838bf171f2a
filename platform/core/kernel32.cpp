// KERNEL32 in the stand-in: the loader that hands out our DirectDraw, the clock, sleeping,
// exiting and the message box; and the trace and fault switch every call goes through.

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/core/core.h"

namespace stand_in {
namespace {

// Fake module handles: only their identity matters.
char program_tag, ddraw_tag;
DWORD last_error;

HMODULE as_module(char &tag) {
  return reinterpret_cast<HMODULE>(&tag);
}

}  // namespace

HMODULE program_module() {
  return as_module(program_tag);
}

void reset() {
  reset_windows();
  reset_direct_draw();
  last_error = 0;
}

void trace(const char *format, ...) {
  if (platform_driver.trace == nullptr) return;
  va_list arguments;
  va_start(arguments, format);
  platform_driver.trace(format, arguments);
  va_end(arguments);
}

bool fails(Call call) {
  return platform_driver.fails != nullptr && platform_driver.fails(call);
}

const char *missing_hook(const Driver &driver) {
  const struct {
    const char *name;
    bool present;
  } required[] = {
      {"tick_count", driver.tick_count != nullptr},
      {"counter", driver.counter != nullptr},
      {"counter_frequency", driver.counter_frequency != nullptr},
      {"display_available", driver.display_available != nullptr},
      {"screen_size", driver.screen_size != nullptr},
      {"screensaver_get", driver.screensaver_get != nullptr},
      {"screensaver_set", driver.screensaver_set != nullptr},
      {"surface_create", driver.surface_create != nullptr},
      {"surface_release", driver.surface_release != nullptr},
      {"blit", driver.blit != nullptr},
  };
  for (const auto &hook : required) {
    if (!hook.present) return hook.name;
  }
  return nullptr;
}

namespace {

// The required hooks are called without a test: a table that lacks one stops the program as it
// starts, by name, rather than at the first call that needs it. The table is constant-initialised,
// so it is complete before any dynamic initialiser runs.
[[maybe_unused]] const bool driver_checked = [] {
  if (const char *name = missing_hook(platform_driver)) {
    std::fprintf(stderr, "the platform driver lacks the required hook %s\n", name);
    std::abort();
  }
  return true;
}();

}  // namespace

HRESULT WINAPI direct_draw_create(GUID *driver, IDirectDraw **object, IUnknown *outer);

namespace {

const char *system_directory() {
  return platform_driver.system_directory != nullptr ? platform_driver.system_directory() : nullptr;
}

}  // namespace

}  // namespace stand_in

using namespace stand_in;

HMODULE WINAPI LoadLibraryExA(LPCSTR name, HANDLE file, DWORD flags) {
  trace("LoadLibraryExA(%s, %p, 0x%x)", name != nullptr ? name : "null", file, flags);
  last_error = ERROR_MOD_NOT_FOUND;
  if (fails(Call::kLoadLibrary) || name == nullptr) return nullptr;
  constexpr DWORD kSearchFlags = LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32;
  if ((flags & kSearchFlags) != 0 && platform_driver.refuses_search_flags != nullptr &&
      platform_driver.refuses_search_flags()) {
    last_error = ERROR_INVALID_PARAMETER;
    return nullptr;
  }
  // DirectDraw by its name, or by its full path in the system folder.
  bool known = strcasecmp(name, "ddraw.dll") == 0;
  if (const char *folder = system_directory(); !known && folder != nullptr) {
    char system_path[1040];
    std::snprintf(system_path, sizeof system_path, "%s\\ddraw.dll", folder);
    known = strcasecmp(name, system_path) == 0;
  }
  if (!known) return nullptr;
  last_error = 0;
  return as_module(ddraw_tag);
}

DWORD WINAPI GetLastError(void) {
  return last_error;
}

UINT WINAPI GetSystemDirectoryA(char *buffer, UINT size) {
  trace("GetSystemDirectoryA(%u)", size);
  if (fails(Call::kGetSystemDirectory)) return 0;
  const char *folder = system_directory();
  if (folder == nullptr) {
    last_error = ERROR_MOD_NOT_FOUND;
    return 0;
  }
  const UINT length = static_cast<UINT>(std::strlen(folder));
  if (length >= size) return length + 1;
  std::memcpy(buffer, folder, length + 1);
  return length;
}

FARPROC WINAPI GetProcAddress(HMODULE module, LPCSTR name) {
  trace("GetProcAddress(%s)", name != nullptr ? name : "null");
  if (fails(Call::kGetProcAddress)) return nullptr;
  if (module != as_module(ddraw_tag) || name == nullptr ||
      std::strcmp(name, "DirectDrawCreate") != 0) {
    return nullptr;
  }
  return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&direct_draw_create));
}

BOOL WINAPI FreeLibrary(HMODULE module) {
  trace("FreeLibrary");
  return module == as_module(ddraw_tag) ? TRUE : FALSE;
}

HMODULE WINAPI GetModuleHandleA(LPCSTR name) {
  trace("GetModuleHandleA(%s)", name != nullptr ? name : "null");
  return name == nullptr ? as_module(program_tag) : nullptr;
}

void WINAPI Sleep(DWORD milliseconds) {
  trace("Sleep(%u)", milliseconds);
  driver_sleep(milliseconds);
}

MMRESULT WINAPI timeBeginPeriod(UINT milliseconds) {
  trace("timeBeginPeriod(%u)", milliseconds);
  return 0;  // every driver's sleep already wakes to the millisecond
}

void WINAPI ExitProcess(UINT status) {
  trace("ExitProcess(%u)", status);
  std::exit(static_cast<int>(status));
}

DWORD WINAPI GetTickCount(void) {
  return platform_driver.tick_count();
}

BOOL WINAPI QueryPerformanceCounter(LARGE_INTEGER *count) {
  count->QuadPart = platform_driver.counter();
  return TRUE;
}

BOOL WINAPI QueryPerformanceFrequency(LARGE_INTEGER *frequency) {
  frequency->QuadPart = platform_driver.counter_frequency();
  return TRUE;
}

// Programs here mostly run from a terminal, and a message for the user goes there: errors to
// the error stream, anything else to the output, as a terminal's user expects of --help.
int WINAPI MessageBoxA(HWND, LPCSTR text, LPCSTR, UINT type) {
  if (platform_driver.message_box != nullptr) {
    platform_driver.message_box(text != nullptr ? text : "", type);
    return 1;  // IDOK
  }
  std::FILE *stream = (type & MB_ICONERROR) != 0 ? stderr : stdout;
  std::fputs(text != nullptr ? text : "", stream);
  std::fflush(stream);
  return 1;  // IDOK
}
