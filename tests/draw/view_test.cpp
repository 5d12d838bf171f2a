// Every drawing routine on views of many sizes, against a reference written here pixel by pixel
// from the routines' rules, and at 640 x 480 against the Framebuffer routines themselves. The
// pixels between width and pitch hold a guard value that no routine may change.
#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <ostream>
#include <random>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include "draw/framebuffer.h"
#include "draw/line.h"
#include "draw/pixel.h"
#include "draw/span.h"
#include "draw/sprite.h"
#include "screen.h"

namespace {

constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
// The pixels and colours in these tests have a zero top byte, so nothing that is drawn can be
// mistaken for this value.
constexpr uint32_t kGap = 0xDEADBEEFu;

// An image with its gap, and the reference's way of writing one pixel: anything outside the
// width and height is skipped.
struct Image {
  int32_t width, height, pitch;
  std::vector<uint32_t> buffer;

  // Only the visible pixels draw from the generator, so two images of one seed, width and height
  // hold the same picture whatever their pitch.
  Image(int32_t w, int32_t h, int32_t p, uint32_t seed)
      : width(w), height(h), pitch(p), buffer(static_cast<size_t>(p) * h, kGap) {
    std::mt19937 random(seed);
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x)
        at(x, y) = random() & 0x00FFFFFFu;
  }
  // There is no range check against the width, so x from width up to pitch - 1 reaches the gap.
  // Callers that draw test inside() or clamp first.
  uint32_t &at(int64_t x, int64_t y) { return buffer[static_cast<size_t>(y * pitch + x)]; }
  bool inside(int64_t x, int64_t y) const { return x >= 0 && x < width && y >= 0 && y < height; }
  PixelView view() { return pixel_view(buffer, width, height, pitch); }
};

uint32_t add_saturating(uint32_t a, uint32_t b) {
  uint32_t out = 0;
  // Channels are summed apart so that none carries into its neighbour: 0xF0 + 0x20 is 0x110 and
  // becomes 0xFF. The loop stops at bit 16, which leaves the top byte of the result 0.
  for (int shift = 0; shift <= 16; shift += 8) {
    const int32_t sum = static_cast<int32_t>((a >> shift) & 0xFF) + ((b >> shift) & 0xFF);
    out |= static_cast<uint32_t>(std::min(sum, 255)) << shift;
  }
  return out;
}

// The reference routines: plain loops over the spans' ends and the walk's every step.
void ref_span(Image &image, int64_t xa, int64_t ya, int64_t xb, int64_t yb, uint32_t colour) {
  for (int64_t y = std::min(ya, yb); y <= std::max(ya, yb); ++y) {
    if (y < 0 || y >= image.height) continue;
    // Clamping lo upwards and hi downwards makes a span that is wholly outside empty: for xa = xb
    // = -3, lo is 0 and hi is -3, and the loop does not run. A vertical line off the side thus
    // vanishes instead of landing on column 0.
    const int64_t lo = std::max<int64_t>(std::min(xa, xb), 0);
    const int64_t hi = std::min<int64_t>(std::max(xa, xb), image.width - 1);
    for (int64_t x = lo; x <= hi; ++x)
      image.at(x, y) = colour;
  }
}

void ref_line(Image &image, int64_t x1, int64_t y1, int64_t x2, int64_t y2, uint32_t colour,
              bool add) {
  // The additive form reads the pixel back on each call, so a walk that visited a pixel twice
  // would brighten it twice.
  auto write = [&](int64_t x, int64_t y) {
    if (!image.inside(x, y)) return;
    image.at(x, y) = add ? add_saturating(image.at(x, y), colour) : colour;
  };
  const int64_t sx = x2 - x1 > 0 ? 1 : -1, sy = y2 - y1 > 0 ? 1 : -1;
  const int64_t dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
  // A perfect diagonal counts as x-major. M is the longer difference and m the shorter, and a and
  // b are the positions along them.
  const bool x_major = dy <= dx;
  const int64_t M = x_major ? dx : dy, m = x_major ? dy : dx;
  // With M = 4 and m = 2, e starts at 0, so b steps right after the first pixel, then e goes to
  // -4, back to 0, and b steps again after the third. The minor positions come out as 0, 1, 1, 2,
  // 2.
  int64_t a = x_major ? x1 : y1, b = x_major ? y1 : x1, e = 2 * m - M;
  for (int64_t i = 0; i < M; ++i) {
    write(x_major ? a : b, x_major ? b : a);
    // As m is at most M, one subtraction of 2 * M already makes e negative, so this steps at most
    // once per pixel.
    while (e >= 0) {
      b += x_major ? sy : sx;
      e -= 2 * M;
    }
    a += x_major ? sx : sy;
    e += 2 * m;
  }
  // The loop stops one short of the end, which is written here once. A line whose two ends
  // coincide has M = 0, skips the loop and still gets its one pixel.
  write(x2, y2);
}

// The linear pass over the image's own pixels, rows of width, in signed channels.
void ref_blur(Image &image) {
  const int64_t w = image.width;
  // The gap is left out while gathering, so the right neighbour of a row's last pixel is the first
  // pixel of the next row, whatever the pitch.
  std::vector<uint32_t> p;
  for (int32_t y = 0; y < image.height; ++y)
    for (int32_t x = 0; x < image.width; ++x)
      p.push_back(image.at(x, y));
  const int64_t last = static_cast<int64_t>(p.size()) - 1;
  // The first and last row are not written, so images of one or two rows stay as they are, and one
  // of three rows changes only in the middle.
  for (int64_t i = w; i <= last - w; ++i) {
    int32_t channel[3] = {};
    // p is changed in place: i - 1 and i - w have already been blurred, i + 1 and i + w have not.
    // Shifting before summing keeps a channel at 4 * 63 = 252 or less.
    for (int64_t n : {i - 1, i + 1, i + w, i - w}) {
      channel[0] += static_cast<int32_t>(p[n] >> 16) >> 2;
      channel[1] += static_cast<int32_t>((p[n] >> 8) & 0xFF) >> 2;
      channel[2] += static_cast<int32_t>(p[n] & 0xFF) >> 2;
    }
    p[i] = static_cast<uint32_t>(channel[0] << 16 | channel[1] << 8 | channel[2]);
  }
  for (int32_t y = 0; y < image.height; ++y)
    for (int32_t x = 0; x < image.width; ++x)
      image.at(x, y) = p[static_cast<size_t>(y * w + x)];
}

// The order matters. box to line_add and put to put_blend index the tables in apply_library, and
// the random test picks from the first eleven, hline to get, so a new kind has to keep these runs
// together.
enum class Kind {
  hline,
  vline,
  pixel,
  box,
  fill,
  line,
  line_add,
  put,
  put_transparent,
  put_blend,
  get,
  blur,
  clear,
  copy
};

// The random test fills all the fields, and a kind reads what it needs: hline ignores y2, vline
// ignores x2, and the put kinds take only x1 and y1.
struct Op {
  Kind kind;
  int32_t x1, y1, x2, y2;
  uint32_t colour;
};

// A sprite with some black pixels, for the put routines to key out.
std::vector<int32_t> make_sprite(std::mt19937 &random) {
  // Sides of 1 to 24 pixels, larger than some of the views, so one sprite can hang over opposite
  // sides at the same time.
  const int32_t w = 1 + static_cast<int32_t>(random() % 24),
                h = 1 + static_cast<int32_t>(random() % 24);
  std::vector<int32_t> sprite{w, h};
  for (int32_t i = 0; i < w * h; ++i)
    sprite.push_back(random() % 4 == 0 ? 0 : static_cast<int32_t>(random() & 0x00FFFFFFu));
  return sprite;
}

void ref_put(Image &image, int64_t x0, int64_t y0, const std::vector<int32_t> &sprite, Kind kind) {
  for (int64_t j = 0; j < sprite[1]; ++j) {
    for (int64_t i = 0; i < sprite[0]; ++i) {
      const uint32_t source = static_cast<uint32_t>(sprite[2 + j * sprite[0] + i]);
      // The source is indexed by its own i and j before the visibility test, so clipping cannot
      // shift which sprite pixel lands where.
      if (!image.inside(x0 + i, y0 + j)) continue;
      uint32_t &pixel = image.at(x0 + i, y0 + j);
      if (kind == Kind::put) {
        pixel = source;
      } else if (source != 0) {
        if (kind == Kind::put_transparent) {
          pixel = source;
        } else {
          uint32_t out = 0;
          // The sum is taken at full width before halving, so 0xFF and 0xFF give 0x1FE >> 1 =
          // 0xFF.
          for (int shift = 0; shift <= 16; shift += 8)
            out |= ((((source >> shift) & 0xFF) + ((pixel >> shift) & 0xFF)) >> 1) << shift;
          pixel = out;
        }
      }
    }
  }
}

// Captures into a sprite of the whole rectangle's size; the part on the image, or nothing.
std::vector<int32_t> ref_get(Image &image, const Op &op) {
  // Sized for the unclipped rectangle, so there is room for whatever part is visible. The -1 fill
  // differs from all image pixels, whose top byte is 0, and marks what must stay untouched.
  std::vector<int32_t> sprite(static_cast<size_t>(sprite_size(op.x1, op.y1, op.x2, op.y2)), -1);
  const int64_t x_lo = std::max(std::min(op.x1, op.x2), 0);
  const int64_t x_hi = std::min(std::max(op.x1, op.x2), image.width - 1);
  const int64_t y_lo = std::max(std::min(op.y1, op.y2), 0);
  const int64_t y_hi = std::min(std::max(op.y1, op.y2), image.height - 1);
  // With nothing visible the header stays -1 as well, since the library must not write a size of
  // zero.
  if (x_lo > x_hi || y_lo > y_hi) return sprite;
  sprite[0] = static_cast<int32_t>(x_hi - x_lo + 1);
  sprite[1] = static_cast<int32_t>(y_hi - y_lo + 1);
  // Pixels follow the header without holes at the clipped width, so a running index is enough; the
  // elements after them keep their -1.
  size_t k = 2;
  for (int64_t y = y_lo; y <= y_hi; ++y)
    for (int64_t x = x_lo; x <= x_hi; ++x)
      sprite[k++] = static_cast<int32_t>(image.at(x, y));
  return sprite;
}

void apply_reference(Image &image, const Image &pattern, const Op &op,
                     const std::vector<int32_t> &sprite) {
  switch (op.kind) {
    case Kind::hline:
      ref_span(image, op.x1, op.y1, op.x2, op.y1, op.colour);
      break;
    case Kind::vline:
      ref_span(image, op.x1, op.y1, op.x1, op.y2, op.colour);
      break;
    case Kind::box: {
      // Its four edges, each a span of its own.
      const int32_t edges[4][4] = {{op.x1, op.y1, op.x2, op.y1},
                                   {op.x1, op.y1, op.x1, op.y2},
                                   {op.x1, op.y2, op.x2, op.y2},
                                   {op.x2, op.y1, op.x2, op.y2}};
      // Edges are clipped one by one, so an edge outside the image is simply missing. Corner
      // pixels are stored twice, which does no harm because the colour replaces what was there.
      for (const auto &edge : edges)
        ref_span(image, edge[0], edge[1], edge[2], edge[3], op.colour);
      break;
    }
    case Kind::fill:
      ref_span(image, op.x1, op.y1, op.x2, op.y2, op.colour);
      break;
    case Kind::pixel:
      // The outermost pixels are not drawable, so a view less than three pixels wide or high gets
      // nothing from this kind.
      if (op.x1 >= 1 && op.x1 < image.width - 1 && op.y1 >= 1 && op.y1 < image.height - 1)
        image.at(op.x1, op.y1) = op.colour;
      break;
    case Kind::line:
      ref_line(image, op.x1, op.y1, op.x2, op.y2, op.colour, false);
      break;
    case Kind::line_add:
      ref_line(image, op.x1, op.y1, op.x2, op.y2, op.colour, true);
      break;
    case Kind::put:
    case Kind::put_transparent:
    case Kind::put_blend:
      ref_put(image, op.x1, op.y1, sprite, op.kind);
      break;
    // A capture changes no pixels. The test compares its sprite through ref_get and library_get
    // instead.
    case Kind::get:
      break;
    case Kind::blur:
      ref_blur(image);
      break;
    case Kind::clear:
      ref_span(image, 0, 0, image.width - 1, image.height - 1, 0);
      break;
    case Kind::copy:
      // Only the rectangle that both images have is copied, from the top left corner of each; the
      // rest of the target keeps its pixels. The const_cast is there because at() is not const,
      // and the pattern is only read.
      for (int32_t y = 0; y < std::min(image.height, pattern.height); ++y)
        for (int32_t x = 0; x < std::min(image.width, pattern.width); ++x)
          image.at(x, y) = const_cast<Image &>(pattern).at(x, y);
      break;
  }
}

// The library's routine for the op, on a view or on a Framebuffer alike: the routines of one
// signature from a table, each name resolving to the form the target takes.
template <class Target, class Source>
void apply_library(Target &&target, Source &&pattern, const Op &op,
                   const std::vector<int32_t> &sprite) {
  // A Framebuffer decays to a pointer and so gives false. The flag selects the parameter type in
  // the two aliases below, and that type in turn selects the overload for each table entry.
  constexpr bool kView = std::is_same_v<std::decay_t<Target>, PixelView>;
  using Image = std::conditional_t<kView, PixelView, Framebuffer &>;
  using Corners = void (*)(Image, int32_t, int32_t, int32_t, int32_t, uint32_t);
  using Put = void (*)(Image, int32_t, int32_t, std::span<const int32_t>);
  // The entries must stand in the order of Kind from box and from put: fill has the distance 1
  // from box and so reaches fill_box.
  constexpr Corners kCorners[] = {draw_box, fill_box, draw_line, draw_line_add};
  constexpr Put kPuts[] = {sprite_put, sprite_put_transparent, sprite_put_blend};
  const auto kind = static_cast<int>(op.kind);
  if (op.kind >= Kind::box && op.kind <= Kind::line_add) {
    kCorners[kind - static_cast<int>(Kind::box)](target, op.x1, op.y1, op.x2, op.y2, op.colour);
  } else if (op.kind >= Kind::put && op.kind <= Kind::put_blend) {
    kPuts[kind - static_cast<int>(Kind::put)](target, op.x1, op.y1, sprite);
  } else if (op.kind == Kind::hline) {
    draw_hline(target, op.x1, op.y1, op.x2, op.colour);
  } else if (op.kind == Kind::vline) {
    draw_vline(target, op.x1, op.y1, op.y2, op.colour);
  } else if (op.kind == Kind::pixel) {
    draw_pixel(target, op.x1, op.y1, op.colour);
  } else if (op.kind == Kind::blur) {
    // A Framebuffer is blurred through the span form, which works on a flat array. The branch that
    // does not fit the target is not instantiated, so each form only has to compile for its own
    // type.
    if constexpr (kView)
      buffer_blur(target);
    else
      buffer_blur(std::span<uint32_t>(target));
  } else if (op.kind == Kind::clear) {
    buffer_clear(target);
  } else if (op.kind == Kind::copy) {
    buffer_copy(target, pattern);
  }
}

template <class Target>
std::vector<int32_t> library_get(Target &&target, const Op &op) {
  // The same length and the same -1 fill as in ref_get, so the two vectors can be compared whole,
  // untouched tail included.
  std::vector<int32_t> sprite(static_cast<size_t>(sprite_size(op.x1, op.y1, op.x2, op.y2)), -1);
  sprite_get(target, op.x1, op.y1, op.x2, op.y2, sprite);
  return sprite;
}

::testing::AssertionResult same_pixels(const std::vector<uint32_t> &got,
                                       const std::vector<uint32_t> &want, int32_t pitch) {
  // Gap pixels are compared like the others. In the message a column at or beyond the view's width
  // means that a routine wrote into the gap.
  for (size_t i = 0; i < want.size(); ++i) {
    if (got[i] != want[i]) {
      return ::testing::AssertionFailure() << "(" << i % pitch << ", " << i / pitch << "): got 0x"
                                           << std::hex << got[i] << " want 0x" << want[i];
    }
  }
  return ::testing::AssertionSuccess();
}

struct Size {
  const char *name;
  int32_t width, height, pitch;
};

// The small sizes sit at the limits of the rules: one pixel has no drawable interior and no
// blurred row, and three rows have exactly one blurred row. The gapped sizes show up code that
// uses the width where it needs the pitch.
constexpr Size kSizes[] = {
    {"Screen", 640, 480, 640},    {"OnePixel", 1, 1, 1},         {"Small", 320, 200, 320},
    {"FullHd", 1920, 1080, 1920}, {"WideAndLow", 4097, 3, 4097}, {"Gapped", 301, 77, 333},
    {"OnePixelGapped", 1, 1, 4},  {"ThreeRowsGapped", 7, 3, 10},
};

void PrintTo(const Size &size, std::ostream *out) {
  *out << size.width << " x " << size.height << ", pitch " << size.pitch;
}

class ViewTest : public ::testing::TestWithParam<Size> {};

// Random operations with ends around and beyond the view; every few the whole buffer, gaps
// included, is compared with the reference, and at 640 x 480 with the Framebuffer routines too.
TEST_P(ViewTest, EveryRoutineMatchesTheReferenceAtThisSize) {
  const Size size = GetParam();
  Image image(size.width, size.height, size.pitch, 1);
  Image reference = image;
  // The copy's source: another size and pitch, so that only the common rectangle arrives.
  Image pattern(size.width * 3 / 4 + 1, size.height + 2, size.width + 5, 2);
  // At the screen's size a third target, the Framebuffer, receives the same operations as the view
  // and the reference.
  const bool screen = size.width == kScreenWidth && size.height == kScreenHeight;
  auto framebuffer = make_screen();
  auto pattern_screen = make_screen();
  if (screen) {
    std::copy(image.buffer.begin(), image.buffer.end(), framebuffer->pixels);
    // The two Framebuffers are copied whole, so the pattern must be a full screen here. Putting
    // the same pixels into pattern lets one reference serve both targets.
    Image screen_pattern(kScreenWidth, kScreenHeight, kScreenWidth, 2);
    std::copy(screen_pattern.buffer.begin(), screen_pattern.buffer.end(), pattern_screen->pixels);
    pattern = screen_pattern;
  }

  // The seed depends on the size alone, so a failing operation comes back with the same number on
  // the next run.
  std::mt19937 random(size.width * 7919 + size.height);
  auto coordinate = [&](int32_t extent) {
    // For an extent of 640 this gives -324..964 and for an extent of 1 it gives -4..6, so ends
    // fall on both sides of the view as well as inside it.
    return static_cast<int32_t>(random() % (2 * extent + 9)) - extent / 2 - 4;
  };
  const int ops = 400;
  for (int n = 0; n < ops; ++n) {
    Op op{};
    const uint32_t pick = random() % 100;
    // The kinds that touch the whole view get 5 picks in 100, as they wipe out or smear what the
    // others drew. The remaining picks are spread over hline to get.
    op.kind = pick < 2   ? Kind::blur
              : pick < 3 ? Kind::clear
              : pick < 5 ? Kind::copy
                         : static_cast<Kind>(random() % 11);
    op.x1 = coordinate(size.width);
    op.y1 = coordinate(size.height);
    op.x2 = coordinate(size.width);
    op.y2 = coordinate(size.height);
    op.colour = random() & 0x00FFFFFFu;
    const std::vector<int32_t> sprite = make_sprite(random);

    if (op.kind == Kind::get) {
      // The reference has had all the earlier operations too, so an earlier drawing error can also
      // surface here, as a wrong captured pixel.
      const std::vector<int32_t> want = ref_get(reference, op);
      ASSERT_EQ(library_get(image.view(), op), want) << "sprite_get, op " << n;
      if (screen) {
        ASSERT_EQ(library_get(framebuffer->pixels, op), want) << "Framebuffer, op " << n;
      }
      continue;
    }
    apply_reference(reference, pattern, op, sprite);
    apply_library(image.view(), pattern.view(), op, sprite);
    if (screen) apply_library(framebuffer->pixels, pattern_screen->pixels, op, sprite);
    // Comparing whole buffers after each operation would be slow on the large views. The operation
    // named in a failure is therefore the last one applied, and the wrong one may be some steps
    // before it.
    if (n % 16 != 15 && n != ops - 1) continue;
    ASSERT_TRUE(same_pixels(image.buffer, reference.buffer, size.pitch))
        << "after op " << n << " (kind " << static_cast<int>(op.kind) << ")";
    if (screen) {
      ASSERT_TRUE(same_pixels(
          std::vector<uint32_t>(framebuffer->pixels, framebuffer->pixels + kFramebufferPixels),
          reference.buffer, size.pitch))
          << "Framebuffer, after op " << n;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, ViewTest, ::testing::ValuesIn(kSizes),
                         [](const auto &info) { return std::string(info.param.name); });

// Lines between far-off points on a large view: the part on the view is the exact walk's.
TEST(View, FarEndpointsGiveTheExactWalk) {
  Image image(1920, 1080, 2000, 3);
  Image reference = image;
  // The reference takes every step, 200000 for the first line, which is still quick. Lines across
  // the whole int32 range would take 2^32 - 1 steps, so those below are not compared with it.
  const int32_t cases[][4] = {{-100000, -3, 100000, 1083},
                              {5, -70000, 1900, 70000},
                              {-1, 2, 1921, 1000},
                              {1919, 1079, -30001, -29999}};
  for (const auto &c : cases) {
    draw_line_add(image.view(), c[0], c[1], c[2], c[3], 0x00402010u);
    ref_line(reference, c[0], c[1], c[2], c[3], 0x00402010u, true);
  }
  EXPECT_TRUE(same_pixels(image.buffer, reference.buffer, image.pitch));
  // Ends at the limits of int32 only need to leave the view whole and the gap untouched.
  draw_line(image.view(), kMin, kMin, kMax, kMax, 0x00FFFFFFu);
  draw_line(image.view(), kMax, kMin, kMin, kMax, 0x00FFFFFFu);
  // This looks only at columns 1920..1999 of each row, which at() reaches because it does not
  // check the width.
  for (int32_t y = 0; y < image.height; ++y)
    for (int32_t x = image.width; x < image.pitch; ++x)
      ASSERT_EQ(image.at(x, y), kGap);
}

// An empty view, however it is empty, is left alone by every routine.
TEST(View, EmptyViewsAreLeftAlone) {
  std::vector<uint32_t> buffer(64, kGap);
  // A null pointer, a width or height of zero or less, and a width above the pitch each make a
  // view empty on their own, even when the other fields are usable.
  const PixelView empty[] = {
      {nullptr, 4, 4, 4},
      {buffer.data(), 0, 4, 4},
      {buffer.data(), 4, 0, 4},
      {buffer.data(), -4, 4, 4},
      {buffer.data(), 4, -1, 4},
      {buffer.data(), 5, 4, 4},
      {buffer.data(), kMin, kMin, kMin},
  };
  std::vector<int32_t> sprite{2, 2, 1, 2, 3, 4};
  for (const PixelView &view : empty) {
    buffer_clear(view);
    // The empty view is used once as the target and once as the source.
    buffer_copy(view, pixel_view(buffer, 4, 4));
    buffer_copy(pixel_view(buffer, 4, 4), view);
    draw_pixel(view, 1, 1, 1);
    buffer_blur(view);
    draw_line(view, 0, 0, 3, 3, 1);
    draw_line_add(view, 0, 0, 3, 3, 1);
    draw_hline(view, 0, 1, 3, 1);
    draw_vline(view, 1, 0, 3, 1);
    draw_box(view, 0, 0, 3, 3, 1);
    fill_box(view, 0, 0, 3, 3, 1);
    sprite_put(view, 0, 0, sprite);
    sprite_put_transparent(view, 0, 0, sprite);
    sprite_put_blend(view, 0, 0, sprite);
    // 4 x 4 pixels and the header need 18 elements, so a lack of room cannot be why the capture
    // leaves the array alone.
    std::vector<int32_t> captured(18, -1);
    sprite_get(view, 0, 0, 3, 3, captured);
    EXPECT_EQ(captured, std::vector<int32_t>(18, -1));
  }
  EXPECT_EQ(buffer, std::vector<uint32_t>(64, kGap));
}

// A std::vector or std::array binds through pixel_view, which refuses sizes the buffer cannot
// hold; the Framebuffer's own view is the 640 x 480 one.
TEST(View, BuffersBindOnlyWhenTheirSizesFit) {
  std::vector<uint32_t> vector(320 * 200);
  std::array<uint32_t, 12> array{};
  EXPECT_EQ(pixel_view(vector, 320, 200).pixels, vector.data());
  EXPECT_EQ(pixel_view(array, 4, 3).pitch, 4);
  EXPECT_EQ(pixel_view(array, 2, 3, 5).pixels, array.data());  // the last row needs no gap
  // A view needs pitch * (height - 1) + width elements. 4 x 3 at pitch 5 needs 14 and the array
  // has 12, while 2 x 3 at pitch 5 above needs exactly 12. The kMax sizes check that the product
  // is not cut to 32 bits. A refusal shows as null pixels.
  const PixelView refused[] = {
      pixel_view(vector, 320, 201),         pixel_view(array, 4, 3, 5), pixel_view(array, 4, 4),
      pixel_view(array, 5, 2, 4),           pixel_view(array, 0, 3),    pixel_view(array, 4, -3),
      pixel_view(vector, kMax, kMax, kMax),
  };
  for (const PixelView &view : refused)
    EXPECT_EQ(view.pixels, nullptr) << view.width << " x " << view.height << " / " << view.pitch;
  fill_box(pixel_view(array, 4, 3), 1, 1, 2, 1, 7);
  // Columns 1 and 2 of row 1 at pitch 4 are the elements 5 and 6.
  EXPECT_EQ(array, (std::array<uint32_t, 12>{0, 0, 0, 0, 0, 7, 7, 0, 0, 0, 0, 0}));

  auto screen = make_screen();
  const PixelView view = pixel_view(screen->pixels);
  EXPECT_EQ(view.pixels, screen->pixels);
  EXPECT_EQ(view.width, 640);
  EXPECT_EQ(view.height, 480);
  EXPECT_EQ(view.pitch, 640);
}

// A view scrolled within itself, one way and the other: the source as it was arrives.
TEST(View, CopyWithinOneBufferScrolls) {
  // A positive shift moves the picture down: for 1, rows 0..6 arrive in rows 1..7. For -3, rows
  // 3..7 arrive in rows 0..4.
  for (const int32_t shift : {1, -1, 2, -3}) {
    Image image(9, 8, 11, 4);
    Image before = image;
    const int32_t rows = 8 - std::abs(shift);
    const size_t later = static_cast<size_t>(std::max(shift, 0)) * 11;
    const size_t earlier = static_cast<size_t>(std::max(-shift, 0)) * 11;
    const PixelView target{image.buffer.data() + later, 9, rows, 11};
    const PixelView source{image.buffer.data() + earlier, 9, rows, 11};
    // The two views overlap, so copying rows in the wrong direction would read rows that have
    // already been overwritten. The comparison is with the picture saved beforehand.
    buffer_copy(target, source);
    for (int32_t y = 0; y < rows; ++y)
      for (int32_t x = 0; x < 9; ++x)
        ASSERT_EQ(image.at(x, y + std::max(shift, 0)), before.at(x, y + std::max(-shift, 0)))
            << "shift " << shift << " at (" << x << ", " << y << ")";
  }
}

}  // namespace
