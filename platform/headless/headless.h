#pragma once

#include "platform/win32.h"

// Controls of the in-memory desktop, for tests and tools.

// The tick count that GetTickCount reports from now on.
void headless_set_tick_count(DWORD milliseconds);
