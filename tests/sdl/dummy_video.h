#pragma once

// The SDL driver's tests start SDL's dummy video themselves, so that the driver finds it up and
// makes its windows there (it would refuse a dummy display it started on its own).

#include <gtest/gtest.h>

#include <SDL.h>
#include <stdlib.h>

#include "platform/win32.h"

inline LRESULT CALLBACK dummy_window_procedure(HWND window, UINT message, WPARAM wparam,
                                               LPARAM lparam) {
  return DefWindowProcA(window, message, wparam, lparam);
}

// The dummy video up, and a window class of that name whose windows leave all to the default.
inline void start_dummy_video(const char *class_name) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  WNDCLASSA window_class{};
  window_class.lpfnWndProc = dummy_window_procedure;
  window_class.lpszClassName = class_name;
  ASSERT_NE(RegisterClassA(&window_class), 0);
}
