// The X server going away (killed, its machine gone, an ssh link dropped): Xlib calls its fatal
// I/O error handler, whose default exits through exit() and so through SDL_Quit, which then
// talks to the dead connection and aborts or spins. Ours says so in one line and ends at once:
// there is nothing left to give back on a display that no longer exists.
//
// Xlib's other complaints never reach the user as Xlib words them: a request refused because
// another client destroyed one of our windows (XDestroyWindow, `xdotool windowclose`) is that
// window's close; any other refusal ends the program at once with one line and the same status
// as the connection's loss; an extension the server lacks (RANDR) is no error, SDL does without.

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/core/report.h"
#include "platform/sdl/driver.h"

#if defined(TW_SDL_X11)
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xext.h>
#endif

namespace sdl_driver {
namespace {

#if defined(TW_SDL_X11)
[[noreturn]] int on_connection_lost(Display *display) {
  const char *name = display != nullptr ? DisplayString(display) : nullptr;
  stand_in::report_lost({"lost the connection to the X display \"", name, "\""});
}

// Windows of ours that another client destroyed: every later request on them fails, the
// program's own destroying included.
constexpr int kMaxLost = 8;
XID lost_windows[kMaxLost];
int lost_count;

bool lost(XID id) {
  for (int i = 0; i < lost_count; ++i) {
    if (lost_windows[i] == id) return true;
  }
  return false;
}

int on_error(Display *display, XErrorEvent *error) {
  // The program asks nothing of windows but its own: one that is not there any more was
  // destroyed by another client.
  if (error->error_code == BadWindow || error->error_code == BadDrawable) {
    if (lost(error->resourceid)) return 0;
    if (lost_count < kMaxLost) lost_windows[lost_count++] = error->resourceid;
    // No Xlib here: only the message is queued, as the close button's would be.
    static bool closed = false;
    const stand_in::Window *window = stand_in::program_window();
    if (!closed && window != nullptr) stand_in::post(stand_in::handle_of(window), WM_CLOSE, 0, 0);
    closed = closed || window != nullptr;
    return 0;
  }
  char text[128];
  XGetErrorText(display, error->error_code, text, sizeof text);
  stand_in::report_lost(
      {"the X display \"", DisplayString(display), "\" refused a request: ", text});
}

int extension_missing(Display *, _Xconst char *, _Xconst char *) {
  return 0;
}
#endif

}  // namespace

void watch_x_connection() {
#if defined(TW_SDL_X11)
  const char *driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr || std::strcmp(driver, "x11") != 0) return;
  XSetIOErrorHandler(on_connection_lost);
  // Replaces SDL's own, which hands every error on to Xlib's default: its text, then exit().
  XSetErrorHandler(on_error);
  // A write to the dead connection must come back as an error, for the handler to say so,
  // rather than end the program silently by SIGPIPE.
  signal(SIGPIPE, SIG_IGN);
#endif
}

void take_x_errors() {
#if defined(TW_SDL_X11)
  XSetExtensionErrorHandler(extension_missing);
  // SDL keeps the handler it finds as the one to hand errors on to and to put back as it
  // quits, when the requests on a destroyed window come back refused.
  XSetErrorHandler(on_error);
#endif
}

}  // namespace sdl_driver
