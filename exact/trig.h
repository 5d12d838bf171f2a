#pragma once

// Sine and cosine rounded correctly (to nearest, ties to even) from integer arithmetic alone, so
// that every platform gets the same bits whatever its C library or floating-point unit.
//
// Exact for every finite |x| < 2^20 (the scene passes |x| < 64). Beyond that they hand over to
// the C library, whose results are then the platform's own. A NaN comes back quieted, an
// infinity gives a quiet NaN.

#include "exact/strict.h"

double exact_sin(double x);
double exact_cos(double x);
