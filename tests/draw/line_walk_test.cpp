// The branch-free walk against the walk it replaced (line_reference.h), pixel for pixel: the
// fixed-point minor coordinate for every length a line on the screen can have, then whole lines
// from tables of edge cases and from random streams, through every path this build has.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "draw/framebuffer.h"
#include "draw/line.h"
#include "draw/line_paths.h"
#include "draw/line_walk.h"
#include "line_reference.h"

namespace {

constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
// Under an emulator the random streams take a tenth of each kind of line, as the fuzz runs do
// (tests/CMakeLists.txt says why); the edge cases stay whole.
#if defined(TW_TESTS_EMULATED)
constexpr int kSample = 10;
#else
constexpr int kSample = 1;
#endif

// Every major length 1..639, every minor length up to it and every counter: the product gives
// the minor steps that the error term takes.
TEST(LineWalkFixedPoint, EveryOnScreenLengthTakesTheErrorTermsSteps) {
  for (uint32_t major = 1; major <= kLineLongestOnScreen; ++major) {
    for (uint32_t minor = 0; minor <= major; ++minor) {
      const uint32_t slope = line_slope(major, minor);
      int64_t error = 2 * int64_t{minor} - major;
      uint32_t steps = 0;
      for (uint32_t k = 0; k < major; ++k) {
        if (line_minor_steps(slope, k) != steps) {
          FAIL() << "major " << major << " minor " << minor << " counter " << k << ": "
                 << line_minor_steps(slope, k) << " steps, the walk " << steps;
        }
        if (error >= 0) {
          ++steps;
          error -= 2 * int64_t{major};
        }
        error += 2 * int64_t{minor};
      }
    }
  }
}

struct Segment {
  int32_t x1, y1, x2, y2;
};

// Two screens drawn line by line, one by the library and one by the reference.
struct Pair {
  Framebuffer got, want;
  void fill(uint32_t value) {
    for (int32_t i = 0; i < kFramebufferPixels; ++i)
      got[i] = want[i] = value;
  }
  bool same() const { return std::memcmp(got, want, sizeof got) == 0; }
};

using ReferenceFunction = void (*)(Framebuffer &, int32_t, int32_t, int32_t, int32_t, uint32_t);

struct WalkVariant {
  const char *name;
  LineFunction draw;
  ReferenceFunction reference;
};

void PrintTo(const WalkVariant &v, std::ostream *os) {
  *os << v.name;
}

std::vector<WalkVariant> walk_variants() {
  std::vector<WalkVariant> all = {{"store", draw_line, reference::draw_line},
                                  {"add", draw_line_add, reference::draw_line_add},
                                  {"add_plain", kPathsLineAdd.plain, reference::draw_line_add}};
  if (kPathsLineAdd.sse2 != nullptr && line_sse2_usable())
    all.push_back({"add_sse2", kPathsLineAdd.sse2, reference::draw_line_add});
  return all;
}

// The eight octants of a major length and a minor length from a start point: both signs of
// each difference, either axis major.
void add_octants(std::vector<Segment> &out, int32_t x, int32_t y, int32_t major, int32_t minor) {
  for (int sign_a : {1, -1}) {
    for (int sign_b : {1, -1}) {
      out.push_back({x, y, x + sign_a * major, y + sign_b * minor});
      out.push_back({x, y, x + sign_b * minor, y + sign_a * major});
    }
  }
}

// Lengths near the powers of two and the longest lines, each in every octant from a point that
// keeps it on the screen where it fits (and off it where it does not); lines clipped at each
// edge, from just inside, just outside and far away; the int32 plane's extremes.
std::vector<Segment> edge_cases() {
  std::vector<Segment> out;
  std::vector<int32_t> lengths = {0, 1, 2, 3};
  for (int32_t p = 4; p <= 512; p *= 2) {
    lengths.push_back(p - 1);
    lengths.push_back(p);
    lengths.push_back(p + 1);
  }
  for (int32_t l : {478, 479, 480, 481, 638, 639, 640, 641})
    lengths.push_back(l);
  for (int32_t major : lengths) {
    std::vector<int32_t> minors = {0, 1, major / 2 - 1, major / 2, major / 2 + 1, major - 1, major};
    for (int32_t p = 2; p < major; p *= 2) {
      minors.push_back(p - 1);
      minors.push_back(p);
    }
    for (int32_t minor : minors) {
      if (minor < 0 || minor > major) continue;
      // From each corner, so that one of the octants runs across the screen.
      for (const auto &[x, y] : {std::pair{0, 0}, std::pair{639, 0}, std::pair{0, 479},
                                 std::pair{639, 479}, std::pair{320, 240}})
        add_octants(out, x, y, major, minor);
    }
  }
  // The longest lines on the screen, corner to corner and edge to edge, both ways.
  for (const Segment &s : {Segment{0, 0, 639, 479}, Segment{639, 0, 0, 479}, Segment{0, 0, 639, 0},
                           Segment{0, 0, 0, 479}, Segment{0, 479, 639, 478},
                           Segment{0, 0, 479, 479}, Segment{160, 0, 639, 479}}) {
    out.push_back(s);
    out.push_back({s.x2, s.y2, s.x1, s.y1});
  }
  // Clipped at each edge: one end on the screen, the other just beyond, a little beyond or far.
  for (int32_t beyond : {1, 2, 7, 100, 1000, 1000000, kMax / 2}) {
    for (int32_t along : {0, 1, 239, 240, 478, 479}) {
      out.push_back({-beyond, along, 320, 240});
      out.push_back({639 + beyond, along, 320, 240});
      out.push_back({along, -beyond, 320, 240});
      out.push_back({along, 479 + beyond, 320, 240});
      out.push_back({320, 240, -beyond, 479 - along});
      out.push_back({320, 240, 639 + beyond, 479 - along});
      out.push_back({320, 240, along, -beyond});
      out.push_back({320, 240, along, 479 + beyond});
      // Both ends beyond opposite edges, and along the edges themselves.
      out.push_back({-beyond, along, 639 + beyond, 479 - along});
      out.push_back({along, -beyond, 479 - along, 479 + beyond});
      out.push_back({-beyond, 0, 639 + beyond, 0});
      out.push_back({639, -beyond, 639, 479 + beyond});
    }
  }
  for (const Segment &s :
       {Segment{kMin, kMin, kMax, kMax}, Segment{kMax, kMax, kMin, kMin},
        Segment{kMin, kMax, kMax, kMin}, Segment{kMin, 240, kMax, 240}, Segment{kMin, 0, kMax, 1},
        Segment{320, kMin, 321, kMax}, Segment{kMin + 1, kMin + 1, kMax, kMax},
        Segment{-1000000000, -500000000, 1000000000, 500000000}, Segment{0, 0, kMax, 1},
        Segment{639, 479, kMin, kMin}, Segment{0, 0, 0, 0}, Segment{640, 0, 640, 0},
        Segment{-1, -1, -1, -1}})
    out.push_back(s);
  return out;
}

// Draws the lines in batches on a background, comparing the screens after each batch: colours
// small enough that the sums cannot saturate show a pixel written twice or missed, and with the
// plain store each line's own colour shows which line came last.
::testing::AssertionResult draw_and_compare(const WalkVariant &variant,
                                            const std::vector<Segment> &lines, uint32_t seed) {
  auto pair = std::make_unique<Pair>();
  std::mt19937 random(seed);
  constexpr size_t kBatch = 128;
  for (size_t start = 0; start < lines.size(); start += kBatch) {
    pair->fill(0x00010203u);
    const size_t end = std::min(lines.size(), start + kBatch);
    for (size_t i = start; i < end; ++i) {
      const Segment &s = lines[i];
      const uint32_t colour = random() & 0x00010101u;
      variant.draw(pair->got, s.x1, s.y1, s.x2, s.y2, colour);
      variant.reference(pair->want, s.x1, s.y1, s.x2, s.y2, colour);
    }
    if (pair->same()) continue;
    // Find the first line of the batch that differs on its own.
    for (size_t i = start; i < end; ++i) {
      const Segment &s = lines[i];
      pair->fill(0);
      variant.draw(pair->got, s.x1, s.y1, s.x2, s.y2, 0x00010101u);
      variant.reference(pair->want, s.x1, s.y1, s.x2, s.y2, 0x00010101u);
      if (!pair->same()) {
        return ::testing::AssertionFailure() << "line " << i << ": (" << s.x1 << ", " << s.y1
                                             << ") -> (" << s.x2 << ", " << s.y2 << ")";
      }
    }
    return ::testing::AssertionFailure() << "lines " << start << ".." << end - 1 << " together";
  }
  return ::testing::AssertionSuccess();
}

class LineWalkAgainstReference : public testing::TestWithParam<WalkVariant> {};

TEST_P(LineWalkAgainstReference, EdgeCases) {
  const std::vector<Segment> lines = edge_cases();
  EXPECT_TRUE(draw_and_compare(GetParam(), lines, 1));
}

// Random streams: lines with both ends on the screen (the scene's, and the fast path), lines
// around the screen, and lines anywhere in the int32 plane.
TEST_P(LineWalkAgainstReference, RandomStreams) {
  std::mt19937 random(2024);
  std::uniform_int_distribution<int32_t> column(0, kScreenWidth - 1), row(0, kScreenHeight - 1);
  std::uniform_int_distribution<int32_t> around(-700, 1400), anywhere(kMin, kMax);
  std::vector<Segment> lines;
  for (int i = 0; i < 20000 / kSample; ++i)
    lines.push_back({column(random), row(random), column(random), row(random)});
  // Short lines, where the rounding of the slope matters most relative to the length.
  for (int i = 0; i < 20000 / kSample; ++i) {
    const int32_t x = column(random), y = row(random);
    lines.push_back({x, y, std::clamp(x + static_cast<int32_t>(random() % 33) - 16, 0, 639),
                     std::clamp(y + static_cast<int32_t>(random() % 33) - 16, 0, 479)});
  }
  for (int i = 0; i < 5000 / kSample; ++i)
    lines.push_back({around(random), around(random), around(random), around(random)});
  for (int i = 0; i < 2000 / kSample; ++i)
    lines.push_back({anywhere(random), anywhere(random), anywhere(random), anywhere(random)});
  EXPECT_TRUE(draw_and_compare(GetParam(), lines, 2));
}

INSTANTIATE_TEST_SUITE_P(Paths, LineWalkAgainstReference, testing::ValuesIn(walk_variants()),
                         [](const testing::TestParamInfo<WalkVariant> &info) {
                           return std::string(info.param.name);
                         });

}  // namespace
