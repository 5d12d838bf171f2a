// demo-windowed and demo-fullscreen: the options are read before anything opens.

#include "demo/main.h"
#include "demo/scene.h"
#include "platform/win32.h"
#include "programs/options.h"

#ifndef TW_PROGRAM
#define TW_PROGRAM "demo"
#endif
#ifndef TW_ZOOM_OFFERED
// With 0, options_parse treats --zoom as an unknown argument and the usage omits it.
#define TW_ZOOM_OFFERED 0
#endif

namespace {
// options_parse fills this for kHelp and kBad only.
char message[1024];
}

int main(int argc, char **argv) {
  DemoOptions options{};
  switch (options_parse(argc, argv, TW_PROGRAM, TW_ZOOM_OFFERED != 0, options, message,
                        sizeof message)) {
    case OptionsVerdict::kHelp:
      MessageBoxA(nullptr, message, kDemoTitle, MB_OK | MB_ICONINFORMATION);
      return 0;
    case OptionsVerdict::kBad:
      MessageBoxA(nullptr, message, kDemoTitle, MB_OK | MB_ICONERROR);
      return 2;
    case OptionsVerdict::kRun:
      // Only this verdict reaches demo_main; the other two return their exit status first.
      break;
  }
  demo_main(options);
}
