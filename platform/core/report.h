#pragma once

// The one line a user sees when the display refuses what the program needs of it, or goes away:
// "program: reason" on the error stream. A driver supplies the reason; the line's form, its
// once only and the lost display's ending are the same for every display.

#include <initializer_list>

namespace stand_in {

// The status of a program whose display went away.
inline constexpr int kDisplayLostStatus = 1;

// A refusal: no display to open, no window, no pixels to draw into. Only the first refusal of a
// process is said: the presenters try again in other ways (a chain of one buffer after two), and
// the first says why. The reason printf style, at most a few hundred bytes.
void report_refusal(const char *format, ...) __attribute__((format(printf, 1, 2)));
// Whether a refusal has been said: a driver that must look further for its reason (has the
// display gone?) looks only before the first.
bool refusal_reported();

// The display's loss: the line made of the pieces, back to back, then the process ends at once
// with kDisplayLostStatus (nothing is left to give back on a display that has gone).
// Async-signal-safe; a second caller, on another thread or in a handler, waits for the first's
// end.
[[noreturn]] void report_lost(std::initializer_list<const char *> pieces);

}  // namespace stand_in
