#pragma once

#include <cstdint>

#include "demo/main.h"

// The command line of demo-windowed and demo-fullscreen: what a user may ask of them comes out
// as the demo's options (DemoOptions, demo/main.h).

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
