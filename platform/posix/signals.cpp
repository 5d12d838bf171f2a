#include "platform/posix/signals.h"

#include <signal.h>

#include <initializer_list>

#include "platform/core/core.h"

namespace {

// Set by the signals that ask a program to end; read by the message pump.
volatile sig_atomic_t quit_signalled;

void on_quit_signal(int) {
  quit_signalled = 1;
}

// Taken as the process starts, before anything opens: a signal that comes while the display is
// being opened waits for the window, and one during the ending only sets the flag again, so the
// display mode, the pointer and the screensaver are always given back. The handler stays: a
// second signal must not end the program the default way halfway through giving them back.
// A signal that is not at its default then is left as it is: one ignored from the start (nohup)
// stays ignored, one that a constructor of the program's took stays the program's. A handler the
// program installs later, in main, replaces this one: its quit signals are then its own.
__attribute__((constructor)) void take_quit_signals() {
  struct sigaction action {};
  action.sa_handler = on_quit_signal;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    sigaddset(&action.sa_mask, signal_number);
  }
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    struct sigaction current {};
    if (sigaction(signal_number, nullptr, &current) != 0) continue;
    const bool defaulted = (current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler == SIG_DFL;
    if (defaulted) sigaction(signal_number, &action, nullptr);
  }
}

}  // namespace

void posix_post_quit() {
  const stand_in::Window *window = stand_in::program_window();
  if (window == nullptr || quit_signalled == 0) return;
  quit_signalled = 0;
  stand_in::post(stand_in::handle_of(window), WM_CLOSE, 0, 0);
}

bool posix_quit_waiting() {
  return quit_signalled != 0;
}
