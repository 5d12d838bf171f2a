#pragma once

// The scene's number: the x87's extended format (64-bit significand, round to nearest even), and
// the only three ways the scene leaves it: to a float, to a double, to an int32. Where long
// double is that format (x86 with the x87) it is long double; elsewhere, or when the build asks
// for it with TW_SOFT_EXTENDED, it is the same format in software.

#include <cfloat>
#include <cstdint>

#include "exact/strict.h"

#if !defined(TW_SOFT_EXTENDED) && (defined(__i386__) || defined(__x86_64__)) && LDBL_MANT_DIG == 64
#define TW_REAL_IS_X87 1
#endif

// A double from a library call: on i386 it comes back in an x87 register, possibly wider.
inline double to_double(double value) {
  __asm__("" : "+m"(value));
  return value;
}

#if defined(TW_REAL_IS_X87)

using Real = long double;

// On the x87 a float or double lives in an 80-bit register until something makes the compiler
// store it, and GCC's C++ front end keeps that excess precision across casts and assignments.
// Each rounding below therefore passes the value through memory of its own type: the asm
// operand demands the stored bytes, so the rounding happens whatever the register allocation.
inline float to_float(Real value) {
  float stored = static_cast<float>(value);
  __asm__("" : "+m"(stored));
  return stored;
}

inline double to_double(Real value) {
  double stored = static_cast<double>(value);
  __asm__("" : "+m"(stored));
  return stored;
}

// Round to nearest, ties to even, into 32 bits, with the x87's answer (0x80000000) for a value
// outside the int32 range.
inline int32_t nearest(Real value) {
  int32_t result;
  __asm__("fistpl %0" : "=m"(result) : "t"(value) : "st");
  return result;
}

#else

#include "exact/extended.h"

// to_float, to_double and nearest come with the type.
using Real = Extended;

#endif
