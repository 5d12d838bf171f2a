#pragma once

// What the conformance suite asks of a driver beyond the platform's own calls: a fresh display,
// the pixels it shows, the user's doings at the display, and the display's own failures. Each is
// optional; a driver without one lacks that capability, and the cases that need it are skipped,
// naming it.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/win32.h"

struct DriverProbe {
  // Before each case: a fresh display, as a program finds it at its start. Null: none needed.
  void (*start)() = nullptr;
  // The program window's client area as shown, row by row, each pixel 0x00RRGGBB. Null: what
  // the driver shows cannot be read back.
  bool (*shown)(std::vector<uint32_t> &pixels, int32_t &width, int32_t &height) = nullptr;
  // The program's window gets the focus, where the display does not give it on its own when the
  // window is shown (the fullscreen presenter draws only while it has it). Null: it does.
  void (*activate)() = nullptr;
  // A key pressed and let go at the display (a virtual-key code), as native events for the
  // driver's pump.
  void (*key)(WPARAM virtual_key) = nullptr;
  // The user closes the program's window at the display.
  void (*close)() = nullptr;
  // The next screen_open finds the display refusing it.
  void (*refuse)() = nullptr;
  // The pointer moved to (x, y) of the window's client area and the left button pressed and let
  // go there, as native events for the driver's pump.
  void (*click)(int32_t x, int32_t y) = nullptr;
  // The user opens the window's menu with Alt+Space and, once the chooser is shown, presses
  // these keys in turn (down and up), as the driver's chooser_event takes them.
  void (*choose)(const WPARAM *keys, int32_t count) = nullptr;
  // The display goes away under the program, which the driver says in the core's one line.
  void (*lose)() = nullptr;
  // Whether SIGINT, SIGTERM, SIGHUP and SIGQUIT end the program by the signal, as the process's
  // defaults have them, rather than with 0 through the window's close.
  bool quit_by_signal = false;
};

extern const DriverProbe driver_probe;
