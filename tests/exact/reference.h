#pragma once

// What the sine and cosine are checked against: GNU MPFR, whose sin and cos at 53 bits round
// correctly to a double; and the arguments the scene passes them.

#include <mpfr.h>

#include <cstdint>

#include "exact/real.h"

// The correctly rounded sin x (or cos x), subnormals rounded as a double rounds them.
inline double reference_trig(double x, bool cosine) {
  mpfr_exp_t emin = mpfr_get_emin(), emax = mpfr_get_emax();
  mpfr_set_emin(-1073);
  mpfr_set_emax(1024);
  mpfr_t a, r;
  mpfr_init2(a, 53);
  mpfr_init2(r, 53);
  mpfr_set_d(a, x, MPFR_RNDN);
  const int inexact = cosine ? mpfr_cos(r, a, MPFR_RNDN) : mpfr_sin(r, a, MPFR_RNDN);
  mpfr_subnormalize(r, inexact, MPFR_RNDN);
  const double result = mpfr_get_d(r, MPFR_RNDN);
  mpfr_clear(a);
  mpfr_clear(r);
  mpfr_set_emin(emin);
  mpfr_set_emax(emax);
  return result;
}

// The wobble's clock value at a tick count, as the scene forms it.
inline float scene_wobble_time(uint32_t ticks) {
  return to_float(static_cast<Real>(ticks) / 1000.0 * Real{1.2e-05});
}

struct TrigCall {
  double x;
  bool cosine;
};

// The seven distinct calls the wobble makes for one t: cos t, sin t, sin 0.5t, cos 0.03t,
// sin 0.3t, sin 0.2t, cos 0.02t, each argument rounded to a double as it is passed.
inline void scene_wobble_calls(float t, TrigCall calls[7]) {
  const Real w = t;
  calls[0] = {to_double(w), true};
  calls[1] = {to_double(w), false};
  calls[2] = {to_double(Real{0.5} * w), false};
  calls[3] = {to_double(Real{0.03} * w), true};
  calls[4] = {to_double(Real{0.3} * w), false};
  calls[5] = {to_double(Real{0.2} * w), false};
  calls[6] = {to_double(Real{0.02} * w), true};
}

struct Wobble {
  int32_t x, y;
  float z;
};

// The scene's wobble of t with the given sine and cosine, summed as the scene sums it.
template <typename Sin, typename Cos>
Wobble scene_wobble(float t, Sin sin, Cos cos) {
  const Real w = t;
  const double cos_t = cos(to_double(w));
  const double sin_t = sin(to_double(w));
  const double sum_x = to_double(Real{cos_t} + sin(to_double(Real{0.5} * w)));
  const double sum_y =
      to_double(Real{sin(to_double(Real{0.3} * w))} + sin(to_double(Real{0.2} * w)));
  const double sum_z = to_double(Real{sin_t} + cos_t);
  return {nearest(Real{sum_x} + cos(to_double(Real{0.03} * w))),
          nearest(Real{sum_y} + cos(to_double(Real{0.02} * w))), to_float(Real{sum_z} + cos_t)};
}
