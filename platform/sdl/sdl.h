#pragma once

#include "platform/win32.h"

// Controls of the SDL2 driver for tools and benchmarks.

// Queues a message for the program's first window, as if the user had caused it.
void sdl_post(UINT message, WPARAM wparam, LPARAM lparam);
