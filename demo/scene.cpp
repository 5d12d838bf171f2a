#include "demo/scene.h"

#include <bit>

#include "demo/main.h"
#include "draw/line.h"
#include "exact/real.h"
#include "exact/trig.h"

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
}

void scene_set_steps() {
  scale_step = to_float(0.05);
  angle_step = 1;
}

namespace {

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

void sin_cos_of_turn(int axis, int32_t angle, float turn, Real &sin, Real &cos) {
  TurnSines &entry = turn_sines[axis][static_cast<uint32_t>(angle) % 360];
  const uint32_t argument = std::bit_cast<uint32_t>(turn);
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

void scene_draw_copy() {
  angle_x = (angle_x + angle_step) % 360;
  angle_y = (angle_y + angle_step) % 360;
  angle_z = (angle_z + angle_step) % 360;

  // t moves at most once a millisecond (the tick count's step), and once the system has been up
  // a while far less often, so the copies of a frame nearly always share it; the wobble depends
  // on t alone and is worked out again only when t changes.
  const float t = to_float(timer_seconds() * kWobbleRate);
  if (!wobble_known || std::bit_cast<uint32_t>(t) != std::bit_cast<uint32_t>(wobble_time)) {
    wobble_time = t;
    update_wobble();
    wobble_known = true;
  }

  rot_x = to_float(angle_x * kPi / 180);
  rot_x = to_float(Real{rot_x} + wobble_x);
  rot_y = to_float(angle_y * kPi / 180);
  rot_y = to_float(Real{rot_y} + wobble_y);
  rot_z = to_float(angle_z * kPi / 180);
  rot_z = to_float(Real{wobble_z} + rot_z);

  Real ca, sa, cb, sb, cc, sc;
  sin_cos_of_turn(0, angle_x, rot_x, sa, ca);
  sin_cos_of_turn(1, angle_y, rot_y, sb, cb);
  sin_cos_of_turn(2, angle_z, rot_z, sc, cc);

  RotationMatrix &r = rotation;
  r.R11 = to_float(cc * cb);
  r.R12 = to_float((sb * sa) * cc - sc * ca);
  r.R13 = to_float((sb * ca) * cc + sc * sa);
  r.R21 = to_float(sc * cb);
  r.R22 = to_float(cc * ca + (sb * sa) * sc);
  r.R23 = to_float((-sa) * cc + (sb * ca) * sc);
  r.R31 = to_float(-sb);
  r.R32 = to_float(cb * sa);
  r.R33 = to_float(cb * ca);

  // Rotate all eight corners first, then project them: independent chains the processor can
  // overlap, where one corner at a time would wait on each rounding in turn.
  const Real s = scale;
  float rotated[8][3];
  Vertex *corners = &vertices[0][0];
  for (int k = 0; k < 8; ++k) {
    const Vertex &v = corners[k];
    const Real px = to_float(s * v.x);
    const Real py = to_float(s * v.y);
    const Real pz = to_float(s * v.z);
    rotated[k][0] = to_float((r.R11 * px + r.R12 * py) + r.R13 * pz);
    rotated[k][1] = to_float((r.R21 * px + r.R22 * py) + r.R23 * pz);
    rotated[k][2] = to_float((r.R31 * px + r.R32 * py) + r.R33 * pz);
  }
  int32_t depths[8];
  for (int k = 0; k < 8; ++k)
    depths[k] = nearest(kFocal - rotated[k][2]);
  for (int k = 0; k < 8; ++k) {
    if (depths[k] > 0) {
      corners[k].sx = nearest((kFocal * rotated[k][0]) / depths[k] + kCentreX);
      corners[k].sy = nearest(-((kFocal * rotated[k][1]) / depths[k]) + kCentreY);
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

void scene_draw_frame() {
  buffer_clear(framebuffer);
  frame_angle_x = (frame_angle_x + 1) % 360;
  frame_angle_y = (frame_angle_y + 1) % 360;
  frame_angle_z = to_float(nearest(1.0f + Real{frame_angle_z}) % 360);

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
}
