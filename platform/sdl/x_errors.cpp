// The X server going away (killed, its machine gone, an ssh link dropped): Xlib calls its fatal
// I/O error handler, whose default exits through exit() and so through SDL_Quit, which then
// talks to the dead connection and aborts or spins. Ours says so in one line and ends at once:
// there is nothing left to give back on a display that no longer exists.

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/sdl/backend.h"

#if defined(TW_SDL_X11)
#include <X11/Xlib.h>
#endif

namespace sdl_backend {
namespace {

#if defined(TW_SDL_X11)
void say(const char *text) {
  const size_t length = std::strlen(text);
  if (write(STDERR_FILENO, text, length) < 0) {
  }
}

[[noreturn]] int on_connection_lost(Display *display) {
  say(program_invocation_short_name);
  say(": lost the connection to the X display \"");
  const char *name = display != nullptr ? DisplayString(display) : nullptr;
  say(name != nullptr ? name : "");
  say("\"\n");
  _exit(kDisplayLostStatus);
}
#endif

}  // namespace

void watch_x_connection() {
#if defined(TW_SDL_X11)
  const char *driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr || std::strcmp(driver, "x11") != 0) return;
  XSetIOErrorHandler(on_connection_lost);
  // A write to the dead connection must come back as an error, for the handler to say so,
  // rather than end the program silently by SIGPIPE.
  signal(SIGPIPE, SIG_IGN);
#endif
}

}  // namespace sdl_backend
