/*
 * Recomputes the scene with the MPFR reference and checks the stored tables against it: the wobble
 * and one copy per clock value, then a digest of each line over many frames. Both tests hand
 * reference_frames a callback and a pointer to a local struct, which the callback fills as copies
 * are reported.
 */
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <string>

#include "tests/reference/scene_mpfr.h"
#include "tests/scene/independent_values.h"

// The values that the scene's tests hold are this implementation's. A row that differs is
// printed as it should read.
namespace {

struct Capture {
  int copy;
  ReferencePositions positions;
};

void keep_copy(void *context, int, int copy, const ReferencePositions &positions) {
  Capture &capture = *static_cast<Capture *>(context);
  // reference_frames reuses one positions object for each copy, so the wanted one is copied out
  // here; with several frames the last would win.
  if (copy == capture.copy) capture.positions = positions;
}

std::string row(uint32_t ticks, const ReferenceWobble &w, const ReferencePositions &p) {
  // The offset n trusts that nothing was cut off: even with eleven-character integers a row takes
  // about 300 characters.
  char text[512];
  // %a prints the float exactly, so 2.0f reads 0x1p+1f and pastes back without rounding.
  int n = std::snprintf(text, sizeof text, "{%" PRIu32 "u, %d, %d, %af, {", ticks, w.x, w.y,
                        static_cast<double>(w.z));
  for (int corner = 0; corner < 4; ++corner) {
    n += std::snprintf(text + n, sizeof text - n, "%s{{%d, %d}, {%d, %d}}", corner ? ", " : "",
                       p.at[corner][0][0], p.at[corner][0][1], p.at[corner][1][0],
                       p.at[corner][1][1]);
  }
  std::snprintf(text + n, sizeof text - n, "}},");
  return text;
}

TEST(Reference, CopiesAreMpfrs) {
  for (const IndependentCopy &expected : kIndependentCopies) {
    const ReferenceWobble w = reference_wobble(expected.ticks);
    Capture capture{kIndependentCopy, {}};
    reference_frames(expected.ticks, 1, keep_copy, &capture);
    bool same = w.x == expected.wobble_x && w.y == expected.wobble_y && w.z == expected.wobble_z;
    for (int corner = 0; corner < 4; ++corner)
      for (int quad = 0; quad < 2; ++quad)
        for (int axis = 0; axis < 2; ++axis)
          same = same &&
                 capture.positions.at[corner][quad][axis] == expected.positions[corner][quad][axis];
    EXPECT_TRUE(same) << row(expected.ticks, w, capture.positions);
  }
}

struct Digest {
  uint64_t value;
};

void fold_copy(void *context, int, int, const ReferencePositions &positions) {
  // These pack to 0x0012000C and 0x00081200, the colours the scene gives its two quads.
  const uint32_t colours[2] = {(18u << 16) | (0u << 8) | 12u, (8u << 16) | (18u << 8) | 0u};
  uint64_t &digest = static_cast<Digest *>(context)->value;
  for (int corner = 0; corner < 4; ++corner) {
    // Corner 3 joins back to corner 0, closing the quad.
    const int next = (corner + 1) % 4;
    // The digest depends on order: both quads' edges from one corner come before the next corner.
    for (int quad = 0; quad < 2; ++quad) {
      digest = digest_line(digest, positions.at[corner][quad][0], positions.at[corner][quad][1],
                           positions.at[next][quad][0], positions.at[next][quad][1], colours[quad]);
    }
  }
}

// One clock value a case, so that they run side by side: each takes seconds.
class ReferenceDigest : public testing::TestWithParam<IndependentDigest> {};

TEST_P(ReferenceDigest, IsMpfrs) {
  const IndependentDigest &expected = GetParam();
  Digest digest{kDigestStart};
  // 360 frames of 352 copies with 8 lines each fold 1,013,760 lines into one running value.
  reference_frames(expected.ticks, expected.frames, fold_copy, &digest);
  // std::hex comes after the ticks and frames, which therefore stay decimal.
  EXPECT_EQ(digest.value, expected.digest) << "{" << expected.ticks << "u, " << expected.frames
                                           << ", 0x" << std::hex << digest.value << "u},";
}

INSTANTIATE_TEST_SUITE_P(Clocks, ReferenceDigest, testing::ValuesIn(kIndependentDigests));

}  // namespace
