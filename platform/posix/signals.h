#pragma once

// The quit signals of a POSIX system, for the drivers that run on one: SIGINT, SIGTERM, SIGHUP
// (the terminal went away) and SIGQUIT end the program the clean way, through the window's
// close, however many come and whenever they come. Linking this file takes them as the process
// starts (signals.cpp says which stay the program's).

// Turns a quit signal that came since the last call into the program window's close (WM_CLOSE),
// as its close button would; one that came before there was a window waits for it. A driver's
// pump calls it first.
void posix_post_quit();

// Whether a quit signal waits for the pump, without taking it: a driver's wait for its display's
// events, or a loop of its own (a pop-up's), ends at once then.
bool posix_quit_waiting();
