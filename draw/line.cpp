#include "draw/line.h"

#include "draw/line_paths.h"
#include "draw/line_walk.h"
#include "draw/surface.h"

#if defined(TW_LINE_SSE2)
#include <emmintrin.h>
#elif defined(__wasm_simd128__)
#include <wasm_simd128.h>
#endif

namespace {

struct StorePixel {
  static void write(uint32_t &pixel, uint32_t colour) { pixel = colour; }
};

// Per-channel add saturating at 255: the seven low bits of each byte added apart, the top bits
// put back by xor, and every byte that carried out filled with ones. WebAssembly with vectors
// has the saturating byte add in every build, and there it halves the line walk's time.
struct AddPixel {
  static void write(uint32_t &pixel, uint32_t colour) {
#if defined(__wasm_simd128__)
    const v128_t sum = wasm_u8x16_add_sat(wasm_i32x4_splat(static_cast<int32_t>(pixel)),
                                          wasm_i32x4_splat(static_cast<int32_t>(colour)));
    pixel = static_cast<uint32_t>(wasm_i32x4_extract_lane(sum, 0));
#else
    const uint32_t low = (pixel & 0x7F7F7F7Fu) + (colour & 0x7F7F7F7Fu);
    const uint32_t sum = low ^ ((pixel ^ colour) & 0x80808080u);
    const uint32_t carry = ((pixel & colour) | ((pixel | colour) & ~sum)) & 0x80808080u;
    pixel = sum | ((carry >> 7) * 0xFFu);
#endif
  }
};

#if defined(TW_LINE_SSE2)
// With the top bytes zero, a packed unsigned saturating byte add gives exactly the per-channel
// sums.
struct AddPixelSse2 {
  TW_TARGET_LINE_SSE2 static void write(uint32_t &pixel, uint32_t colour) {
    const __m128i sum = _mm_adds_epu8(_mm_cvtsi32_si128(static_cast<int>(pixel)),
                                      _mm_cvtsi32_si128(static_cast<int>(colour)));
    pixel = static_cast<uint32_t>(_mm_cvtsi128_si32(sum));
  }
};
#endif

template <class Surface>
bool on_surface(const Surface &surface, int64_t x, int64_t y) {
  return x >= 0 && x < surface.width && y >= 0 && y < surface.height;
}

// A step of the walk known when it is compiled: the screen's are all constants, so that its
// loops need few registers; a view's row is read at run time.
template <int32_t kStep>
struct Step {
  constexpr operator int32_t() const { return kStep; }
};
template <int32_t kStep>
constexpr Step<-kStep> operator-(Step<kStep>) {
  return {};
}

template <class Pixel>
constexpr Step<kScreenWidth> surface_row(const ScreenSurface<Pixel> &) {
  return {};
}
inline ptrdiff_t surface_row(const PixelView &view) {
  return view.pitch;
}

// Whether a line between two points on the surface is short enough for the fixed-point walk
// (draw/line_walk.h): always on the screen, on a larger view not always.
template <class Pixel>
constexpr bool surface_walk_fits(const ScreenSurface<Pixel> &, int64_t) {
  return true;
}
inline bool surface_walk_fits(const PixelView &, int64_t major_length) {
  return major_length <= kLineLongestOnScreen;
}

// Both endpoints on the screen: the walk stays inside their bounding box, so no pixel needs a
// bounds test, and the minor coordinate of every counter comes from one fixed-point product
// (draw/line_walk.h), with no test of an error term per pixel. The steps are constants of the
// loop (one instance per octant), so that it needs few registers: the 32-bit x86 builds have
// seven.
template <class Op, class MajorStep, class MinorStep>
void walk_steps(uint32_t *pixel, uint32_t major_length, uint32_t slope, uint32_t colour,
                MajorStep major_step, MinorStep minor_step) {
  // The pixel at the second point's major coordinate, on the first point's row or column.
  uint32_t *const end = pixel + static_cast<int32_t>(major_length) * major_step;
  uint32_t position = kLineHalf;
  for (; pixel != end; pixel += major_step) {
    Op::write(pixel[static_cast<int32_t>(position >> kLineFraction) * minor_step], colour);
    position += slope;
  }
}

template <class Op, class Surface>
void walk_on_screen(const Surface &surface, int32_t x1, int32_t y1, bool x_major, bool x_forward,
                    bool y_forward, uint32_t major_length, uint32_t minor_length, uint32_t colour) {
  uint32_t *const start = surface_at(surface, x1, y1);
  const uint32_t slope = line_slope(major_length, minor_length);
  const auto row = surface_row(surface);
  constexpr Step<1> one{};
  switch ((x_major ? 4 : 0) | (x_forward ? 2 : 0) | (y_forward ? 1 : 0)) {
    case 7:
      return walk_steps<Op>(start, major_length, slope, colour, one, row);
    case 6:
      return walk_steps<Op>(start, major_length, slope, colour, one, -row);
    case 5:
      return walk_steps<Op>(start, major_length, slope, colour, -one, row);
    case 4:
      return walk_steps<Op>(start, major_length, slope, colour, -one, -row);
    case 3:
      return walk_steps<Op>(start, major_length, slope, colour, row, one);
    case 2:
      return walk_steps<Op>(start, major_length, slope, colour, -row, one);
    case 1:
      return walk_steps<Op>(start, major_length, slope, colour, row, -one);
    default:
      return walk_steps<Op>(start, major_length, slope, colour, -row, -one);
  }
}

// Any endpoints. Only the counters whose major coordinate lands on the screen are walked (at
// most 640 of them); the walk is entered at the first of them with the minor coordinate and
// error term that the full walk would have there, so the pixels are those of the exact walk.
// The error term's step and the minor bounds test are masks and a choice between the pixel and
// a sink, not branches.
template <class Op, class Surface>
void walk_clipped(const Surface &surface, bool x_major, int64_t a0, int64_t b0,
                  int64_t major_length, int64_t minor_length, int64_t major_step,
                  int64_t minor_step, uint32_t colour) {
  const int64_t major_limit = x_major ? surface.width : surface.height;
  const int64_t minor_limit = x_major ? surface.height : surface.width;
  int64_t first = 0;
  int64_t last = major_length - 1;
  if (major_step > 0) {
    if (-a0 > first) first = -a0;
    if (major_limit - 1 - a0 < last) last = major_limit - 1 - a0;
  } else {
    if (a0 - (major_limit - 1) > first) first = a0 - (major_limit - 1);
    if (a0 < last) last = a0;
  }
  if (first > last) return;

  // Before counter k the walk has taken floor((2mk + M) / 2M) minor steps; m * k < 2^64.
  const uint64_t product = static_cast<uint64_t>(minor_length) * static_cast<uint64_t>(first);
  const uint64_t major = static_cast<uint64_t>(major_length);
  const int64_t rest = static_cast<int64_t>(product % major);
  const int64_t carry = 2 * rest >= major_length ? 1 : 0;
  const int64_t minor_steps = static_cast<int64_t>(product / major) + carry;
  int64_t error = 2 * (rest - carry * major_length) + 2 * minor_length - major_length;
  int64_t a = a0 + major_step * first;
  int64_t b = b0 + minor_step * minor_steps;

  const int64_t major_stride = x_major ? 1 : surface.pitch;
  const int64_t minor_stride = x_major ? surface.pitch : 1;
  uint32_t sink = 0;
  for (int64_t k = first; k <= last; ++k) {
    const int64_t inside =
        -static_cast<int64_t>(static_cast<uint64_t>(b) < static_cast<uint64_t>(minor_limit));
    uint32_t *const targets[2] = {
        &sink, surface.pixels + ((a * major_stride + b * minor_stride) & inside)};
    Op::write(*targets[inside & 1], colour);
    const int64_t step = ~(error >> 63);  // all ones where error >= 0
    b += minor_step & step;
    error += 2 * minor_length - (2 * major_length & step);
    a += major_step;
  }
}

template <class Op, class Surface>
void walk(const Surface &surface, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour) {
  if (!surface_usable(surface)) return;
  const int64_t diff_x = static_cast<int64_t>(x2) - x1;
  const int64_t diff_y = static_cast<int64_t>(y2) - y1;
  const int64_t step_x = diff_x > 0 ? 1 : -1;
  const int64_t step_y = diff_y > 0 ? 1 : -1;
  const int64_t dx = diff_x < 0 ? -diff_x : diff_x;
  const int64_t dy = diff_y < 0 ? -diff_y : diff_y;
  const bool x_major = dy <= dx;
  const int64_t major_length = x_major ? dx : dy;
  const int64_t minor_length = x_major ? dy : dx;

  if (on_surface(surface, x1, y1) && on_surface(surface, x2, y2) &&
      surface_walk_fits(surface, major_length)) {
    walk_on_screen<Op>(surface, x1, y1, x_major, step_x > 0, step_y > 0,
                       static_cast<uint32_t>(major_length), static_cast<uint32_t>(minor_length),
                       colour);
    Op::write(*surface_at(surface, x2, y2), colour);
    return;
  }
  if (major_length > 0) {
    walk_clipped<Op>(surface, x_major, x_major ? x1 : y1, x_major ? y1 : x1, major_length,
                     minor_length, x_major ? step_x : step_y, x_major ? step_y : step_x, colour);
  }
  if (on_surface(surface, x2, y2)) Op::write(*surface_at(surface, x2, y2), colour);
}

}  // namespace

void draw_line(Framebuffer &framebuffer, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
               uint32_t colour) {
  walk<StorePixel>(surface_of(framebuffer), x1, y1, x2, y2, colour);
}

void draw_line(PixelView view, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour) {
  walk<StorePixel>(view, x1, y1, x2, y2, colour);
}

namespace {

void line_add_plain(Framebuffer &framebuffer, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                    uint32_t colour) {
  walk<AddPixel>(surface_of(framebuffer), x1, y1, x2, y2, colour);
}
void line_add_plain(PixelView view, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                    uint32_t colour) {
  walk<AddPixel>(view, x1, y1, x2, y2, colour);
}

#if defined(TW_LINE_SSE2)
// The whole walk compiled again with SSE2, so that the pixel add stays inline in its loops.
TW_TARGET_LINE_SSE2 __attribute__((flatten)) void line_add_sse2(Framebuffer &framebuffer,
                                                                int32_t x1, int32_t y1, int32_t x2,
                                                                int32_t y2, uint32_t colour) {
  walk<AddPixelSse2>(surface_of(framebuffer), x1, y1, x2, y2, colour);
}
TW_TARGET_LINE_SSE2 __attribute__((flatten)) void line_add_sse2(PixelView view, int32_t x1,
                                                                int32_t y1, int32_t x2, int32_t y2,
                                                                uint32_t colour) {
  walk<AddPixelSse2>(view, x1, y1, x2, y2, colour);
}
#endif

// The fastest variant this processor runs, for the Framebuffer or a view.
template <class Image>
void line_add_chosen(Image &&image, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                     uint32_t colour) {
#if defined(TW_LINE_SSE2)
  if (line_sse2_usable()) {
    line_add_sse2(image, x1, y1, x2, y2, colour);
    return;
  }
#endif
  line_add_plain(image, x1, y1, x2, y2, colour);
}

}  // namespace

const LinePaths kPathsLineAdd = {
    line_add_plain,
#if defined(TW_LINE_SSE2)
    line_add_sse2,
#else
    nullptr,
#endif
};

void draw_line_add(Framebuffer &framebuffer, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                   uint32_t colour) {
  line_add_chosen(framebuffer, x1, y1, x2, y2, colour);
}

void draw_line_add(PixelView view, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                   uint32_t colour) {
  line_add_chosen(view, x1, y1, x2, y2, colour);
}
