// The scene once more with the software extended type forced, in a namespace of its own, so that
// this program can time it beside the x87 one. Its headers come first: the scene's sources then
// skip their includes and define their state and routines inside the namespace.

#if defined(__SIZEOF_INT128__)

#ifndef TW_SOFT_EXTENDED
#define TW_SOFT_EXTENDED 1
#endif

#include <bit>
#include <cmath>
#include <cstdlib>

#include "demo/main.h"
#include "demo/scene.h"
#include "draw/line.h"
#include "exact/bit_cast.h"
#include "exact/real.h"
#include "exact/trig.h"
#include "platform/win32.h"

namespace soft {
#include "demo/timer.cpp"
// The timer first, so that the scene finds this namespace's clock.
#include "demo/scene.cpp"
}  // namespace soft

#endif
