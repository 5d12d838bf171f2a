/* x-wm-state: keeps each top-level window's WM_STATE as a window manager would (normal once
 * mapped, withdrawn once withdrawn) and nothing else. The tests run without a window manager,
 * and Wine's X11 driver waits 2 s for one to say a window it mapped is no longer withdrawn
 * before unmapping it: every windowed program's ending would wait that long. Runs until killed. */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>

/* A window gone before its state is set is no fault. */
static int ignore_error(Display *display, XErrorEvent *error) {
  (void)display;
  (void)error;
  return 0;
}

int main(void) {
  Display *display = XOpenDisplay(NULL);
  if (!display) {
    fprintf(stderr, "x-wm-state: no display\n");
    return 1;
  }
  XSetErrorHandler(ignore_error);
  const Atom wm_state = XInternAtom(display, "WM_STATE", False);
  XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
  XSync(display, False);
  /* Ready: the caller may start the programs. */
  printf("ready\n");
  fflush(stdout);
  for (;;) {
    XEvent event;
    XNextEvent(display, &event);
    long state[2] = {0, None};
    Window window = 0;
    if (event.type == MapNotify && !event.xmap.override_redirect) {
      window = event.xmap.window;
      state[0] = NormalState;
    } else if (event.type == UnmapNotify && event.xunmap.send_event) {
      /* XWithdrawWindow's notice to the window manager. */
      window = event.xunmap.window;
      state[0] = WithdrawnState;
    }
    if (window != 0) {
      XChangeProperty(display, window, wm_state, wm_state, 32, PropModeReplace,
                      (unsigned char *)state, 2);
      XFlush(display);
    }
  }
}
