#pragma once

#include <cstdint>

// What a user may ask of demo-windowed and demo-fullscreen on the command line. All zero is the
// demo as it always ran: unpaced, opened at its own size.
struct DemoOptions {
  int32_t fps;   // at most this many frames a second; 0: as fast as the machine allows
  int32_t zoom;  // the window menu's zoom (1, 2 or 4) applied right after the open; 0: none
};

inline constexpr int32_t kMaxFps = 1000;

enum class OptionsVerdict {
  kRun,   // the options are good: run the demo with them
  kHelp,  // --help: show the usage and end with status 0
  kBad,   // a bad argument: show the message and end with status 2
};

// The words a program's user may give, parsed into options. With zoom_offered false, --zoom is a
// bad argument. For kHelp and kBad, message holds the text to show: the usage, after a line
// naming the bad argument for kBad. Nothing opens, nothing is printed.
OptionsVerdict options_parse(int argc, const char *const *argv, const char *program,
                             bool zoom_offered, DemoOptions &options, char *message,
                             int32_t message_size);
