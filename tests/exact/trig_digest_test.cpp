#include <gtest/gtest.h>

#include <cstdint>

#include "exact/bit_cast.h"
#include "exact/trig.h"
#include "tests/exact/trig_arguments.h"

// The sine and cosine are integer arithmetic only, so every platform must give the same bits;
// the digest was taken on x86-64, where the values are checked against MPFR (trig_test.cpp). This
// binary also runs on the cross builds, without MPFR.
namespace {

uint64_t mix(uint64_t digest, double value) {
  return (digest ^ tw::bit_cast<uint64_t>(value)) * 0x100000001b3u;
}

TEST(Trig, SameBitsOnEveryPlatform) {
  uint64_t state = 1;
  uint64_t digest = 0xcbf29ce484222325u;
  for (int i = 0; i < kDigestArguments; ++i) {
    const double x = digest_argument(state, i);
    digest = mix(mix(digest, exact_sin(x)), exact_cos(x));
  }
  EXPECT_EQ(digest, 0x6f24c044aec6967cu);
}

}  // namespace
