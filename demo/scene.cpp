#include "demo/scene.h"

#include <cfloat>

#include "demo/main.h"
#include "draw/line.h"
#include "exact/bit_cast.h"
#include "exact/real.h"
#include "exact/trig.h"

// With the software extended type, some steps are cheaper in IEEE doubles, where they can be
// made exact (each says why); on the x87 they stay x87 arithmetic.
#if !defined(TW_REAL_IS_X87) && FLT_EVAL_METHOD == 0
#define TW_SUMS_IN_DOUBLES 1
#endif

// Every expression below runs in Real (the x87's 64-bit significand) and is rounded only where it
// is stored, by to_float, to_double or nearest (ties to even). The constants are the double (or
// float) values the arithmetic is defined with, widened exactly.

namespace {

constexpr Real kCornerUnit = 9.5;
constexpr Real kWobbleRate = 1.2e-05;
constexpr Real kPi = 3.141593;
constexpr Real kHalf = 0.5, kF003 = 0.03, kF03 = 0.3, kF02 = 0.2, kF002 = 0.02;
constexpr Real kFocal = 256.0f, kCentreX = 320.0f, kCentreY = 240.0f;
constexpr uint32_t kQuad0Colour = (18u << 16) | (0u << 8) | 12u;
constexpr uint32_t kQuad1Colour = (8u << 16) | (18u << 8) | 0u;

// Corner coordinates of both quads in units of 9.5: [corner][quad] = {x, y, z}.
constexpr float kUnitCorners[4][2][3] = {
    {{-1, -1, 0}, {0, -1, -1}},
    {{-1, 1, 0}, {0, 1, -1}},
    {{1, 1, 1}, {0, 1, 1}},
    {{1, -1, 0}, {0, -1, 1}},
};

// The corners' unit signs as the rotation's row sums take them (see scene_rotate_corners).
enum RowSum { kSumA, kSumB, kSumC, kSumD, kSumE };
struct CornerSum {
  RowSum sum;
  int sign;
};

// Which of a row's five sums a corner takes, and with which sign, worked out from its unit
// coordinates (sx, sy, sz) in -1, 0, 1: with x set and z not, sx (P1 + (sy/sx) P2); with x
// unset, sy (P2 + (sz/sy) P3); with all three of one sign, sx ((P1 + P2) + P3). A corner of any
// other shape does not compile.
constexpr CornerSum corner_sum(const float (&unit)[3]) {
  const int x = static_cast<int>(unit[0]), y = static_cast<int>(unit[1]),
            z = static_cast<int>(unit[2]);
  if (x != 0 && y != 0 && z == 0) return {x == y ? kSumA : kSumB, x};
  if (x == 0 && y != 0 && z != 0) return {y == z ? kSumD : kSumE, y};
  if (x != 0 && x == y && y == z) return {kSumC, x};
  throw "a corner the rotation's sums do not cover";
}

constexpr CornerSum kCornerSums[8] = {
    corner_sum(kUnitCorners[0][0]), corner_sum(kUnitCorners[0][1]), corner_sum(kUnitCorners[1][0]),
    corner_sum(kUnitCorners[1][1]), corner_sum(kUnitCorners[2][0]), corner_sum(kUnitCorners[2][1]),
    corner_sum(kUnitCorners[3][0]), corner_sum(kUnitCorners[3][1]),
};

// The turns' angle in radians before the wobble, float(angle * 3.141593 / 180), for each whole
// degree: the same arithmetic, done once per angle in scene_init instead of once per copy.
float radians[360];

// The model's corners as scene_init sets them, float(unit * 9.5).
float model[8][3];

bool model_intact() {
  const Vertex *corners = &vertices[0][0];
  uint32_t differ = 0;
  for (int k = 0; k < 8; ++k) {
    differ |= (tw::bit_cast<uint32_t>(corners[k].x) ^ tw::bit_cast<uint32_t>(model[k][0])) |
              (tw::bit_cast<uint32_t>(corners[k].y) ^ tw::bit_cast<uint32_t>(model[k][1])) |
              (tw::bit_cast<uint32_t>(corners[k].z) ^ tw::bit_cast<uint32_t>(model[k][2]));
  }
  return differ == 0;
}

bool wobble_known;

// The sines and cosines of the turns, remembered per axis and angle: while the wobble stands
// still a frame's turns are the last frame's, and a correctly rounded sine costs more than the
// rest of a copy. An entry serves only the argument it was worked out for.
struct TurnSines {
  uint32_t argument;
  float sin, cos;
  bool known;
};
TurnSines turn_sines[3][360];

}  // namespace

alignas(64) Framebuffer framebuffer;
Vertex vertices[4][2];

int32_t frame_angle_x, frame_angle_y;
float frame_angle_z;
int32_t angle_x, angle_y, angle_z;
float scale, scale_step;
int32_t angle_step;

float wobble_time;
int32_t wobble_x, wobble_y;
float wobble_z;
float rot_x, rot_y, rot_z;
RotationMatrix rotation;

void scene_init() {
  for (int corner = 0; corner < 4; ++corner) {
    for (int quad = 0; quad < 2; ++quad) {
      Vertex &v = vertices[corner][quad];
      v.x = kUnitCorners[corner][quad][0];
      v.y = kUnitCorners[corner][quad][1];
      v.z = kUnitCorners[corner][quad][2];
    }
  }
  for (int corner = 0; corner < 4; ++corner) {
    for (int quad = 0; quad < 2; ++quad) {
      Vertex &v = vertices[corner][quad];
      v.x = to_float(v.x * kCornerUnit);
      v.y = to_float(v.y * kCornerUnit);
      v.z = to_float(v.z * kCornerUnit);
      v.sx = 0;
      v.sy = 0;
      v.color = quad == 0 ? kQuad0Colour : kQuad1Colour;
    }
  }
  for (int k = 0; k < 8; ++k) {
    const Vertex &v = (&vertices[0][0])[k];
    model[k][0] = v.x;
    model[k][1] = v.y;
    model[k][2] = v.z;
  }
  for (int32_t angle = 0; angle < 360; ++angle)
    radians[angle] = to_float(angle * kPi / 180);
  // A new run works its wobble and turns out afresh, whatever an earlier run left.
  wobble_known = false;
  for (auto &axis : turn_sines)
    for (TurnSines &entry : axis)
      entry.known = false;
}

namespace {

// float(angle * 3.141593 / 180) for any angle. The copies' angles are reduced modulo 360 in C's
// way, so a negative start or step gives -359..-1: rounding to nearest is symmetric in sign, so
// the product, the quotient and the float of -a are those of a negated, -radians[a]. Further
// out, the arithmetic itself.
[[gnu::always_inline]] inline float radians_of(int32_t angle) {
  if (angle >= 0 && angle < 360) return radians[angle];
  if (angle < 0 && angle > -360) return -radians[-angle];
  return to_float(angle * kPi / 180);
}

}  // namespace

float scene_radians(int32_t angle) {
  return radians_of(angle);
}

void scene_set_steps() {
  scale_step = to_float(0.05);
  angle_step = 1;
}

namespace {

[[gnu::always_inline]] inline void sin_cos_of_turn(int axis, int32_t angle, float turn, float &sin,
                                                   float &cos) {
  TurnSines &entry = turn_sines[axis][static_cast<uint32_t>(angle) % 360];
  const uint32_t argument = tw::bit_cast<uint32_t>(turn);
  if (!entry.known || entry.argument != argument)
    entry = {argument, to_float(exact_sin(turn)), to_float(exact_cos(turn)), true};
  sin = entry.sin;
  cos = entry.cos;
}

// The wobble of wobble_time: bracketed partial sums are held as doubles, each library argument
// is rounded to a double when it is passed.
void update_wobble() {
  const Real t = wobble_time;
  const double cos_t = exact_cos(to_double(t));
  const double sin_t = exact_sin(to_double(t));
  const double sum_x = to_double(Real{cos_t} + exact_sin(to_double(kHalf * t)));
  wobble_x = nearest(Real{sum_x} + exact_cos(to_double(kF003 * t)));
  const double sum_y =
      to_double(Real{exact_sin(to_double(kF03 * t))} + exact_sin(to_double(kF02 * t)));
  wobble_y = nearest(Real{sum_y} + exact_cos(to_double(kF002 * t)));
  const double sum_z = to_double(Real{sin_t} + cos_t);
  wobble_z = to_float(Real{sum_z} + cos_t);
}

}  // namespace

// Rotates the eight corners at scale s. Every model coordinate is 0 or +-9.5, so each scaled
// coordinate is 0 or +-u with u = float(s * 9.5): round to nearest is symmetric in sign, and
// s * 0 is a zero. A product R_ij * u of two floats has at most 48 significant bits and is exact
// in the 64-bit significand, so a row's terms are +-P_j = +-R_ij * u exactly, or zeros. Adding a
// zero to a non-zero value leaves it unchanged, and negating all the terms of a sum negates its
// rounded value, so the corners' 24 row sums are five per row, each rounded to a float once:
//   A = P1 + P2, B = P1 - P2, C = (P1 + P2) + P3, D = P2 + P3, E = P2 - P3,
// taken by each corner with its sign (kCornerSums). The only difference from the sums written
// out term by term is the sign of a zero sum, and a zero's sign is lost at the next step: the
// depth of 256 - (+-0) and the screen position of 256 * (+-0) / depth + 320 are the same.
// 9 products and 15 sums instead of 72 products and 48 sums.
// float(a + b) with the sum rounded first to the extended format. In doubles, where they are
// IEEE and the sum lies in 2^-100 .. 2^100: s = a + b and its error e (a + b = s + e exactly,
// |e| <= half of s's last place). Let v be the extended sum, within half of its own last place
// (2^-11 of s's) of a + b, so |v - s| is below s's last place. The floats' half-way points have
// 25 bits, so where s is not one of them, no half-way point lies within that distance and v
// rounds to the float s rounds to. Where s is a half-way point, s is not a power of two and has
// zeros in the extended format's last 11 places, so v = s exactly when |e| is at most half the
// extended last place, 2^(E-64) for s in [2^E, 2^(E+1)) (a tie goes to s, the even one), and
// the float is s's own, ties to even; otherwise v lies on e's side of s, by less than half a
// float's last place, and the float is the neighbour on that side, s +- 2^(E-24).
float scene_sum(double a, double b) {
#if FLT_EVAL_METHOD == 0
  const double s = a + b;
  const double b_part = s - a;
  const double e = (a - (s - b_part)) + (b - b_part);
  const uint64_t bits = tw::bit_cast<uint64_t>(s);
  const uint64_t exponent = (bits >> 52) & 0x7FF;
  if (exponent - (1023 - 100) < 200) {
    constexpr uint64_t kBelowFloat = (uint64_t{1} << 29) - 1;  // the 29 places floats drop
    if ((bits & kBelowFloat) != uint64_t{1} << 28) return static_cast<float>(s);
    const double tie_limit = tw::bit_cast<double>((exponent - 64) << 52);
    if (e <= tie_limit && e >= -tie_limit) return static_cast<float>(s);
    const double half_place = tw::bit_cast<double>((exponent - 24) << 52);
    return static_cast<float>(e > 0 ? s + half_place : s - half_place);
  }
#endif
  return to_float(Real{a} + b);
}

// With the software extended type and IEEE doubles, four of a row's five sums go through
// scene_sum in doubles (the products are exact there too), and C alone in the extended type.

void scene_rotate_corners(const float rows[3][3], float scale, float rotated[8][3]) {
  const float u = to_float(Real{scale} * kCornerUnit);
  for (int row = 0; row < 3; ++row) {
    float sums[5];
#if defined(TW_SUMS_IN_DOUBLES)
    const double p1 = static_cast<double>(rows[row][0]) * u;
    const double p2 = static_cast<double>(rows[row][1]) * u;
    const double p3 = static_cast<double>(rows[row][2]) * u;
    sums[kSumA] = scene_sum(p1, p2);
    sums[kSumB] = scene_sum(p1, -p2);
    sums[kSumC] = to_float((Real{p1} + p2) + p3);
    sums[kSumD] = scene_sum(p2, p3);
    sums[kSumE] = scene_sum(p2, -p3);
#else
    const Real p1 = rows[row][0] * Real{u}, p2 = rows[row][1] * Real{u},
               p3 = rows[row][2] * Real{u};
    const Real p12 = p1 + p2;
    sums[kSumA] = to_float(p12);
    sums[kSumB] = to_float(p1 - p2);
    sums[kSumC] = to_float(p12 + p3);
    sums[kSumD] = to_float(p2 + p3);
    sums[kSumE] = to_float(p2 - p3);
#endif
    for (int k = 0; k < 8; ++k) {
      const float sum = sums[kCornerSums[k].sum];
      rotated[k][row] = kCornerSums[k].sign < 0 ? -sum : sum;
    }
  }
}

#if FLT_EVAL_METHOD == 0
namespace {

// Rounds to the nearest integer, ties to even, for |x| < 2^51: adding 1.5 * 2^52 lands in
// [2^52, 2^53), where the doubles are the integers.
double nearest_double(double x) {
  constexpr double kShift = 6755399441055744.0;
  return (x + kShift) - kShift;
}

// The projection's quotient in doubles, when its argument holds: a depth of 1 to 2^20 and a
// quotient below 2^12 (docs/scene-shortcuts.md). Let X = 256 r / d + c be the exact value, r a
// float, d the depth, c the centre. Where X is a half-integer h, the quotient h - c is a double
// and an extended number, so both divisions give it exactly, and both sums give h. Otherwise X
// is more than 2^-26 from every half-integer: with 256 r = R 2^k (R an integer), X - h =
// (R 2^k - (h - c) d) / d, a multiple of 1/(2d) >= 2^-21 when 2^k >= 1/2; when 2^k < 1/2, X
// within 1/4 of h puts |r| >= d / 1024 and so 2^k = 256 ulp(r) > d 2^-26, and a non-zero
// multiple of 2^k over d exceeds 2^-26. The doubles' two roundings are off by less than
// 2^-41 + 2^-40, the extended ones' by less than 2^-50: neither can cross a half-integer, and
// both round to the integer nearest X.
bool quotient_in_doubles(double quotient, int32_t depth) {
  return depth <= (1 << 20) && quotient > -4096.0 && quotient < 4096.0;
}

}  // namespace
#endif

namespace {

// depth = nearest(256 - rz). Where doubles are plain IEEE doubles: for |rz| < 2^12 with a last
// place of 2^-40 or more, 256 - rz is a multiple of 2^-40 below 2^13, exact in 53 bits as in
// 64; with a finer last place |rz| < 2^-17, and both roundings of 256 - rz stay within 2^-17 of
// 256, which is nearest to both.
[[gnu::always_inline]] inline int32_t depth_of(float rz) {
#if FLT_EVAL_METHOD == 0
  if (rz > -4096.0f && rz < 4096.0f)
    return static_cast<int32_t>(nearest_double(256.0 - static_cast<double>(rz)));
#endif
  return nearest(kFocal - rz);
}

// The screen column nearest((256 rx) / depth + 320), for depth > 0.
[[gnu::always_inline]] inline int32_t column_of(float rx, int32_t depth) {
#if FLT_EVAL_METHOD == 0
  const double quotient = (256.0 * static_cast<double>(rx)) / depth;
  if (quotient_in_doubles(quotient, depth))
    return static_cast<int32_t>(nearest_double(quotient + 320.0));
#endif
  return nearest((kFocal * rx) / depth + kCentreX);
}

// The screen row nearest(-((256 ry) / depth) + 240), for depth > 0.
[[gnu::always_inline]] inline int32_t row_of(float ry, int32_t depth) {
#if FLT_EVAL_METHOD == 0
  const double quotient = (256.0 * static_cast<double>(ry)) / depth;
  if (quotient_in_doubles(quotient, depth))
    return static_cast<int32_t>(nearest_double(240.0 - quotient));
#endif
  return nearest(-((kFocal * ry) / depth) + kCentreY);
}

// The product of two floats, exactly: at most 48 bits, so a double holds it where doubles are
// IEEE, and the software type's product need not be formed.
[[gnu::always_inline]] inline Real exact_product(float a, float b) {
#if defined(TW_SUMS_IN_DOUBLES)
  return Real{static_cast<double>(a) * static_cast<double>(b)};
#else
  return Real{a} * b;
#endif
}

// The product of two floats rounded to a float. It has at most 48 significant bits: exact in a
// double as in the extended format, so both round the same value once.
[[gnu::always_inline]] inline float float_product(float a, float b) {
#if FLT_EVAL_METHOD == 0
  return static_cast<float>(static_cast<double>(a) * static_cast<double>(b));
#else
  return to_float(Real{a} * b);
#endif
}

// float(a + b) for floats a and b (an int32 below 2^24 in magnitude is one), through doubles
// where the software type would cost more. With |a| >= |b|: where a + b fits in 53 bits the
// double sum is exact. Otherwise b lies more than 29 places below a's leading bit, |b| is below
// a 32nd of a's last float place, a + b is nearer to a than a quarter of that place (the
// nearest half-way point, even below a power of two), so the float nearest a + b is a; the
// double sum lies between a and a + b (a is a double) and rounds to a as well. The same holds
// for the extended sum, so both give the float nearest a + b.
[[gnu::always_inline]] inline float float_sum(float a, float b) {
#if defined(TW_SUMS_IN_DOUBLES)
  return static_cast<float>(static_cast<double>(a) + static_cast<double>(b));
#else
  return to_float(Real{a} + b);
#endif
}

[[gnu::always_inline]] inline float float_sum(float a, int32_t b) {
#if defined(TW_SUMS_IN_DOUBLES)
  if (b > -(1 << 24) && b < (1 << 24))
    return static_cast<float>(static_cast<double>(a) + static_cast<double>(b));
#endif
  return to_float(Real{a} + b);
}

}  // namespace

int32_t scene_depth(float rz) {
  return depth_of(rz);
}

int32_t scene_column(float rx, int32_t depth) {
  return column_of(rx, depth);
}

int32_t scene_row(float ry, int32_t depth) {
  return row_of(ry, depth);
}

void scene_draw_copy() {
  angle_x = (angle_x + angle_step) % 360;
  angle_y = (angle_y + angle_step) % 360;
  angle_z = (angle_z + angle_step) % 360;

  // t moves at most once a millisecond (the tick count's step), and once the system has been up
  // a while far less often, so the copies of a frame nearly always share it; the wobble depends
  // on t alone and is worked out again only when t changes.
  const float t = to_float(timer_seconds() * kWobbleRate);
  if (!wobble_known || tw::bit_cast<uint32_t>(t) != tw::bit_cast<uint32_t>(wobble_time)) {
    wobble_time = t;
    update_wobble();
    wobble_known = true;
  }

  rot_x = radians_of(angle_x);
  rot_x = float_sum(rot_x, wobble_x);
  rot_y = radians_of(angle_y);
  rot_y = float_sum(rot_y, wobble_y);
  rot_z = radians_of(angle_z);
  rot_z = float_sum(wobble_z, rot_z);

  float fsa, fca, fsb, fcb, fsc, fcc;
  sin_cos_of_turn(0, angle_x, rot_x, fsa, fca);
  sin_cos_of_turn(1, angle_y, rot_y, fsb, fcb);
  sin_cos_of_turn(2, angle_z, rot_z, fsc, fcc);
  const Real cc = fcc, sc = fsc;

  // The entries that are one product of two floats, and -sb, need no extended arithmetic; in
  // the others, the products of two floats are exact ones.
  RotationMatrix &r = rotation;
  const Real sb_sa = exact_product(fsb, fsa), sb_ca = exact_product(fsb, fca);
  r.R11 = float_product(fcc, fcb);
  r.R12 = to_float(sb_sa * cc - exact_product(fsc, fca));
  r.R13 = to_float(sb_ca * cc + exact_product(fsc, fsa));
  r.R21 = float_product(fsc, fcb);
  r.R22 = to_float(exact_product(fcc, fca) + sb_sa * sc);
  r.R23 = to_float(exact_product(-fsa, fcc) + sb_ca * sc);
  r.R31 = -fsb;
  r.R32 = float_product(fcb, fsa);
  r.R33 = float_product(fcb, fca);

  // The rows of the matrix for the shortcut, or every corner written out where a caller has
  // moved the model's corners.
  float rotated[8][3];
  Vertex *corners = &vertices[0][0];
  if (model_intact()) {
    const float rows[3][3] = {{r.R11, r.R12, r.R13}, {r.R21, r.R22, r.R23}, {r.R31, r.R32, r.R33}};
    scene_rotate_corners(rows, scale, rotated);
  } else {
    const Real s = scale;
    for (int k = 0; k < 8; ++k) {
      const Vertex &v = corners[k];
      const Real px = to_float(s * v.x);
      const Real py = to_float(s * v.y);
      const Real pz = to_float(s * v.z);
      rotated[k][0] = to_float((r.R11 * px + r.R12 * py) + r.R13 * pz);
      rotated[k][1] = to_float((r.R21 * px + r.R22 * py) + r.R23 * pz);
      rotated[k][2] = to_float((r.R31 * px + r.R32 * py) + r.R33 * pz);
    }
  }
  for (int k = 0; k < 8; ++k) {
    const int32_t depth = depth_of(rotated[k][2]);
    if (depth > 0) {
      corners[k].sx = column_of(rotated[k][0], depth);
      corners[k].sy = row_of(rotated[k][1], depth);
    }
  }

  for (int corner = 0; corner < 4; ++corner) {
    const int next = (corner + 1) % 4;
    for (int quad = 0; quad < 2; ++quad) {
      const Vertex &from = vertices[corner][quad];
      const Vertex &to = vertices[next][quad];
      draw_line_add(framebuffer, from.sx, from.sy, to.sx, to.sy, from.color);
    }
  }
}

namespace {

void advance_base_angles() {
  frame_angle_x = (frame_angle_x + 1) % 360;
  frame_angle_y = (frame_angle_y + 1) % 360;
  frame_angle_z = to_float(nearest(1.0f + Real{frame_angle_z}) % 360);
}

}  // namespace

void scene_skip_frames(uint32_t count) {
  for (uint32_t step = count % kScenePeriod; step > 0; --step)
    advance_base_angles();
}

void scene_draw_frame() {
  // The shortcuts in doubles and the x87 follow the processor's modes, the software type always
  // rounds to nearest: the frame is drawn in fpu_setup's modes, whatever changed them.
  const FpuSaved saved = fpu_enter();
  buffer_clear(framebuffer);
  advance_base_angles();

  angle_x = frame_angle_x;
  angle_y = frame_angle_y;
  angle_z = nearest(frame_angle_z);
  scale = 0.0f;
  for (int copy = 0; copy < kGrowingCopies; ++copy) {
    scale = to_float(Real{scale} + scale_step);
    scene_draw_copy();
  }
  for (int copy = 0; copy < kShrinkingCopies; ++copy) {
    scale = to_float(Real{scale} - scale_step);
    scene_draw_copy();
  }
  fpu_leave(saved);
}
