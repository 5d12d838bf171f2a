#pragma once

// The one header through which present/ and demo/ reach the platform. On Windows it is the
// system's own; elsewhere it declares, in the same names and shapes, exactly the subset our code
// calls, implemented by one backend (platform/sdl or platform/headless) per program.

#if defined(_WIN32)

#include <windows.h>

#else

#include <cstdint>

typedef uint32_t DWORD;

// Milliseconds since the system started; wraps to 0 after about 49.7 days.
DWORD GetTickCount(void);

#endif
