#include "tests/reference/scene_mpfr.h"

#include <mpfr.h>

#include <initializer_list>

// Written from the scene's definition alone. A value held "at extended precision" is an mpfr_t of
// 64 bits, and every operation on it rounds to nearest there; a value stored as a float or a
// double is a C float or double, rounded once from the 64-bit value by MPFR and widened back
// exactly where it is used again.

namespace {

constexpr mpfr_prec_t kExtended = 64;
constexpr int kCopiesEachWay = 176;

struct Scratch {
  bool ready;
  mpfr_t a, b, c, d;
  mpfr_t half, f003, f03, f02, f002;  // the wobble's factors, as doubles
  mpfr_t rate, milliseconds, pi, corner_unit;
  float scale_step;
};
Scratch s;

// The double (or float, with 24 bits) nearest to a decimal constant, held at 64 bits.
void set_decimal(mpfr_t to, const char *text, mpfr_prec_t bits) {
  mpfr_t narrow;
  mpfr_init2(narrow, bits);
  mpfr_set_str(narrow, text, 10, MPFR_RNDN);
  mpfr_set(to, narrow, MPFR_RNDN);
  mpfr_clear(narrow);
}

void prepare() {
  if (s.ready) return;
  for (mpfr_ptr x : {s.a, s.b, s.c, s.d, s.half, s.f003, s.f03, s.f02, s.f002, s.rate,
                     s.milliseconds, s.pi, s.corner_unit})
    mpfr_init2(x, kExtended);
  set_decimal(s.half, "0.5", 53);
  set_decimal(s.f003, "0.03", 53);
  set_decimal(s.f03, "0.3", 53);
  set_decimal(s.f02, "0.2", 53);
  set_decimal(s.f002, "0.02", 53);
  set_decimal(s.rate, "1.2e-05", 53);
  set_decimal(s.milliseconds, "1000.0", 53);
  set_decimal(s.pi, "3.141593", 53);
  set_decimal(s.corner_unit, "9.5", 53);
  // The double 0.05 stored as a float.
  set_decimal(s.a, "0.05", 53);
  s.scale_step = mpfr_get_flt(s.a, MPFR_RNDN);
  s.ready = true;
}

float store_float(mpfr_t x) {
  return mpfr_get_flt(x, MPFR_RNDN);
}
double store_double(mpfr_t x) {
  return mpfr_get_d(x, MPFR_RNDN);
}
int32_t store_integer(mpfr_t x) {
  return static_cast<int32_t>(mpfr_get_si(x, MPFR_RNDN));  // nearest, ties to even
}

// The correctly rounded sine or cosine of a double.
double sine(double x, bool cosine) {
  mpfr_t argument, result;
  mpfr_init2(argument, 53);
  mpfr_init2(result, 53);
  mpfr_set_d(argument, x, MPFR_RNDN);
  if (cosine)
    mpfr_cos(result, argument, MPFR_RNDN);
  else
    mpfr_sin(result, argument, MPFR_RNDN);
  const double value = mpfr_get_d(result, MPFR_RNDN);
  mpfr_clear(argument);
  mpfr_clear(result);
  return value;
}

// sin or cos of (factor * t), the product rounded to a double as it is passed.
double sine_of_product(mpfr_t factor, float t, bool cosine) {
  mpfr_set_flt(s.d, t, MPFR_RNDN);
  mpfr_mul(s.d, s.d, factor, MPFR_RNDN);
  return sine(store_double(s.d), cosine);
}

// (a + b) at extended precision into `to`.
void add_doubles(mpfr_t to, double a, double b) {
  mpfr_set_d(to, a, MPFR_RNDN);
  mpfr_set_d(s.d, b, MPFR_RNDN);
  mpfr_add(to, to, s.d, MPFR_RNDN);
}

// (a * b) or ((a * b) * c) at extended precision into `to`.
void product(mpfr_t to, float a, float b) {
  mpfr_set_flt(to, a, MPFR_RNDN);
  mpfr_set_flt(s.d, b, MPFR_RNDN);
  mpfr_mul(to, to, s.d, MPFR_RNDN);
}
void product(mpfr_t to, float a, float b, float c) {
  product(to, a, b);
  mpfr_set_flt(s.d, c, MPFR_RNDN);
  mpfr_mul(to, to, s.d, MPFR_RNDN);
}

float wobble_time(uint32_t ticks) {
  mpfr_set_ui(s.a, ticks, MPFR_RNDN);
  mpfr_div(s.a, s.a, s.milliseconds, MPFR_RNDN);
  mpfr_mul(s.a, s.a, s.rate, MPFR_RNDN);
  return store_float(s.a);
}

struct Matrix {
  float m[3][3];
};

// The turn of `degrees` converted to radians and offset by the wobble, all stored as floats.
float turn(int32_t degrees, bool wobble_first, float wobble) {
  mpfr_set_si(s.a, degrees, MPFR_RNDN);
  mpfr_mul(s.a, s.a, s.pi, MPFR_RNDN);
  mpfr_div_ui(s.a, s.a, 180, MPFR_RNDN);
  const float radians = store_float(s.a);
  // Either order of the sum gives the same rounded value; it is written as the scene writes it.
  mpfr_set_flt(s.a, wobble_first ? wobble : radians, MPFR_RNDN);
  mpfr_set_flt(s.b, wobble_first ? radians : wobble, MPFR_RNDN);
  mpfr_add(s.a, s.a, s.b, MPFR_RNDN);
  return store_float(s.a);
}

float float_of(double x) {
  mpfr_set_d(s.a, x, MPFR_RNDN);
  return store_float(s.a);
}

Matrix rotation(int32_t angle, const ReferenceWobble &w) {
  const float rot_x = turn(angle, false, static_cast<float>(w.x));
  const float rot_y = turn(angle, false, static_cast<float>(w.y));
  const float rot_z = turn(angle, true, w.z);
  const float ca = float_of(sine(rot_x, true)), sa = float_of(sine(rot_x, false));
  const float cb = float_of(sine(rot_y, true)), sb = float_of(sine(rot_y, false));
  const float cc = float_of(sine(rot_z, true)), sc = float_of(sine(rot_z, false));
  Matrix r;
  product(s.a, cc, cb);
  r.m[0][0] = store_float(s.a);
  product(s.a, sb, sa, cc);
  product(s.b, sc, ca);
  mpfr_sub(s.a, s.a, s.b, MPFR_RNDN);
  r.m[0][1] = store_float(s.a);
  product(s.a, sb, ca, cc);
  product(s.b, sc, sa);
  mpfr_add(s.a, s.a, s.b, MPFR_RNDN);
  r.m[0][2] = store_float(s.a);
  product(s.a, sc, cb);
  r.m[1][0] = store_float(s.a);
  product(s.a, cc, ca);
  product(s.b, sb, sa, sc);
  mpfr_add(s.a, s.a, s.b, MPFR_RNDN);
  r.m[1][1] = store_float(s.a);
  product(s.a, -sa, cc);
  product(s.b, sb, ca, sc);
  mpfr_add(s.a, s.a, s.b, MPFR_RNDN);
  r.m[1][2] = store_float(s.a);
  r.m[2][0] = -sb;
  product(s.a, cb, sa);
  r.m[2][1] = store_float(s.a);
  product(s.a, cb, ca);
  r.m[2][2] = store_float(s.a);
  return r;
}

struct Corner {
  float x, y, z;
};

// Corner coordinates from the quads' definition: unit values times the double 9.5, stored as
// floats. [corner][quad].
void corners(Corner out[4][2]) {
  const int unit[4][2][3] = {
      {{-1, -1, 0}, {0, -1, -1}},
      {{-1, 1, 0}, {0, 1, -1}},
      {{1, 1, 1}, {0, 1, 1}},
      {{1, -1, 0}, {0, -1, 1}},
  };
  for (int corner = 0; corner < 4; ++corner) {
    for (int quad = 0; quad < 2; ++quad) {
      float *to[3] = {&out[corner][quad].x, &out[corner][quad].y, &out[corner][quad].z};
      for (int axis = 0; axis < 3; ++axis) {
        mpfr_set_si(s.a, unit[corner][quad][axis], MPFR_RNDN);
        mpfr_mul(s.a, s.a, s.corner_unit, MPFR_RNDN);
        *to[axis] = store_float(s.a);
      }
    }
  }
}

// One corner scaled, rotated and projected; false where it fails the depth test.
bool project(const Matrix &r, float scale, const Corner &v, int32_t &sx, int32_t &sy) {
  float p[3];
  const float model[3] = {v.x, v.y, v.z};
  for (int axis = 0; axis < 3; ++axis) {
    product(s.a, scale, model[axis]);
    p[axis] = store_float(s.a);
  }
  float rotated[3];
  for (int row = 0; row < 3; ++row) {
    product(s.a, r.m[row][0], p[0]);
    product(s.b, r.m[row][1], p[1]);
    mpfr_add(s.a, s.a, s.b, MPFR_RNDN);
    product(s.b, r.m[row][2], p[2]);
    mpfr_add(s.a, s.a, s.b, MPFR_RNDN);
    rotated[row] = store_float(s.a);
  }
  mpfr_set_flt(s.a, 256.0f, MPFR_RNDN);
  mpfr_set_flt(s.b, rotated[2], MPFR_RNDN);
  mpfr_sub(s.a, s.a, s.b, MPFR_RNDN);
  const int32_t depth = store_integer(s.a);
  if (depth <= 0) return false;
  product(s.a, 256.0f, rotated[0]);
  mpfr_div_si(s.a, s.a, depth, MPFR_RNDN);
  mpfr_set_flt(s.b, 320.0f, MPFR_RNDN);
  mpfr_add(s.a, s.a, s.b, MPFR_RNDN);
  sx = store_integer(s.a);
  product(s.a, 256.0f, rotated[1]);
  mpfr_div_si(s.a, s.a, depth, MPFR_RNDN);
  mpfr_neg(s.a, s.a, MPFR_RNDN);
  mpfr_set_flt(s.b, 240.0f, MPFR_RNDN);
  mpfr_add(s.a, s.a, s.b, MPFR_RNDN);
  sy = store_integer(s.a);
  return true;
}

}  // namespace

ReferenceWobble reference_wobble(uint32_t ticks) {
  prepare();
  const float t = wobble_time(ticks);
  const double cos_t = sine(t, true), sin_t = sine(t, false);
  ReferenceWobble w;
  add_doubles(s.c, cos_t, sine_of_product(s.half, t, false));
  const double sum_x = store_double(s.c);
  add_doubles(s.c, sum_x, sine_of_product(s.f003, t, true));
  w.x = store_integer(s.c);
  const double sin_03 = sine_of_product(s.f03, t, false);
  add_doubles(s.c, sin_03, sine_of_product(s.f02, t, false));
  const double sum_y = store_double(s.c);
  add_doubles(s.c, sum_y, sine_of_product(s.f002, t, true));
  w.y = store_integer(s.c);
  add_doubles(s.c, sin_t, cos_t);
  const double sum_z = store_double(s.c);
  add_doubles(s.c, sum_z, cos_t);
  w.z = store_float(s.c);
  return w;
}

void reference_frames(uint32_t ticks, int frames,
                      void (*copy_drawn)(void *context, int frame, int copy,
                                         const ReferencePositions &positions),
                      void *context) {
  prepare();
  // The clock is pinned, so one wobble serves every copy; the three working angles always hold
  // the same number, so a turn's matrix is known by that one angle.
  const ReferenceWobble w = reference_wobble(ticks);
  static Matrix matrices[360];
  bool known[360] = {};
  Corner model[4][2];
  corners(model);
  ReferencePositions positions{};  // every screen position starts at 0
  int32_t frame_angle = 0;
  for (int frame = 1; frame <= frames; ++frame) {
    frame_angle = (frame_angle + 1) % 360;
    int32_t angle = frame_angle;
    float scale = 0.0f;
    for (int copy = 1; copy <= 2 * kCopiesEachWay; ++copy) {
      mpfr_set_flt(s.a, scale, MPFR_RNDN);
      mpfr_set_flt(s.b, s.scale_step, MPFR_RNDN);
      if (copy <= kCopiesEachWay)
        mpfr_add(s.a, s.a, s.b, MPFR_RNDN);
      else
        mpfr_sub(s.a, s.a, s.b, MPFR_RNDN);
      scale = store_float(s.a);
      angle = (angle + 1) % 360;
      if (!known[angle]) {
        matrices[angle] = rotation(angle, w);
        known[angle] = true;
      }
      for (int corner = 0; corner < 4; ++corner) {
        for (int quad = 0; quad < 2; ++quad) {
          int32_t sx, sy;
          if (project(matrices[angle], scale, model[corner][quad], sx, sy)) {
            positions.at[corner][quad][0] = sx;
            positions.at[corner][quad][1] = sy;
          }
        }
      }
      copy_drawn(context, frame, copy, positions);
    }
  }
}
