#include <gtest/gtest.h>
#include <mpfr.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "exact/bit_cast.h"
#include "exact/trig.h"
#include "exact/trig_detail.h"
#include "tests/exact/reference.h"
#include "tests/exact/trig_arguments.h"

namespace {

uint64_t bits_of(double x) {
  return tw::bit_cast<uint64_t>(x);
}

// Counts the arguments where exact_sin or exact_cos is not MPFR's value, printing the first few.
int mismatches(const std::vector<double> &arguments) {
  int wrong = 0;
  for (const double x : arguments) {
    for (const bool cosine : {false, true}) {
      const double got = cosine ? exact_cos(x) : exact_sin(x);
      const double want = reference_trig(x, cosine);
      if (bits_of(got) != bits_of(want) && ++wrong <= 5)
        ADD_FAILURE() << (cosine ? "cos(" : "sin(") << std::hexfloat << x << ") = " << got
                      << ", not " << want;
    }
  }
  return wrong;
}

// An MPFR number of the given precision, freed on scope exit.
struct Big {
  explicit Big(mpfr_prec_t precision) { mpfr_init2(v, precision); }
  ~Big() { mpfr_clear(v); }
  Big(const Big &) = delete;
  Big &operator=(const Big &) = delete;
  mpfr_t v;
};

// a / 2^(64 * fraction_limbs) as an MPFR number, built from 32-bit pieces.
template <int N>
void set_wide(mpfr_t out, const Wide<N> &a, int fraction_limbs) {
  mpfr_set_ui(out, 0, MPFR_RNDN);
  for (int i = N - 1; i >= 0; --i) {
    mpfr_mul_2ui(out, out, 32, MPFR_RNDN);
    mpfr_add_ui(out, out, static_cast<unsigned long>(a.limb[i] >> 32), MPFR_RNDN);
    mpfr_mul_2ui(out, out, 32, MPFR_RNDN);
    mpfr_add_ui(out, out, static_cast<unsigned long>(a.limb[i] & 0xFFFFFFFFu), MPFR_RNDN);
  }
  mpfr_div_2ui(out, out, 64 * fraction_limbs, MPFR_RNDN);
}

// log2 |a - b|, or -inf when they are equal.
double log2_distance(const mpfr_t a, const mpfr_t b) {
  Big d(1024);
  mpfr_sub(d.v, a, b, MPFR_RNDN);
  if (mpfr_zero_p(d.v)) return -std::numeric_limits<double>::infinity();
  mpfr_abs(d.v, d.v, MPFR_RNDN);
  mpfr_log2(d.v, d.v, MPFR_RNDN);
  return mpfr_get_d(d.v, MPFR_RNDN);
}

TEST(TrigConstants, HalfPiAndTwoOverPiAreRoundedToNearest) {
  Big pi(1024), value(1024);
  mpfr_const_pi(pi.v, MPFR_RNDN);
  mpfr_div_2ui(pi.v, pi.v, 1, MPFR_RNDN);
  set_wide(value.v, kHalfPi, 5);
  EXPECT_LE(log2_distance(value.v, pi.v), -321.0);

  Big two_over_pi(1024), scaled(1024);
  mpfr_ui_div(two_over_pi.v, 1, pi.v, MPFR_RNDN);
  mpfr_mul_2ui(scaled.v, two_over_pi.v, 64, MPFR_RNDN);
  mpfr_set_ui(value.v, static_cast<unsigned long>(kTwoOverPi64 >> 32), MPFR_RNDN);
  mpfr_mul_2ui(value.v, value.v, 32, MPFR_RNDN);
  mpfr_add_ui(value.v, value.v, static_cast<unsigned long>(kTwoOverPi64 & 0xFFFFFFFFu), MPFR_RNDN);
  EXPECT_LE(log2_distance(value.v, scaled.v), -1.0);
}

// Each 1/j! a little low, by under two units of its last limb; and each series long enough that
// the first term it leaves out, at the largest z, is below one unit.
template <int N, int Count>
void check_series(const InverseFactorials<N, Count> &table, TrigSeries series) {
  Big exact(1024), value(1024), z(1024), term(1024);
  mpfr_set_ui(exact.v, 1, MPFR_RNDN);
  for (int j = 2; j < Count; ++j) {
    mpfr_div_ui(exact.v, exact.v, static_cast<unsigned long>(j), MPFR_RNDN);
    set_wide(value.v, table.of[j], N);
    EXPECT_LE(mpfr_cmp(value.v, exact.v), 0) << "1/" << j << "!";
    EXPECT_LT(log2_distance(value.v, exact.v), 1.0 - 64 * N) << "1/" << j << "!";
  }
  // |y| <= pi/4 + 2^-44.
  mpfr_const_pi(z.v, MPFR_RNDN);
  mpfr_div_2ui(z.v, z.v, 2, MPFR_RNDN);
  mpfr_set_d(term.v, 0x1p-44, MPFR_RNDN);
  mpfr_add(z.v, z.v, term.v, MPFR_RNDN);
  mpfr_sqr(z.v, z.v, MPFR_RNDN);
  EXPECT_LT(mpfr_get_d(z.v, MPFR_RNDN), 0.62);
  for (const int first : {3, 2}) {
    const int terms = first == 3 ? series.sin_terms : series.cos_terms;
    // z^(terms + 1) / (first + 2 terms)!
    mpfr_pow_ui(term.v, z.v, static_cast<unsigned long>(terms + 1), MPFR_RNDN);
    for (int j = 2; j <= first + 2 * terms; ++j)
      mpfr_div_ui(term.v, term.v, static_cast<unsigned long>(j), MPFR_RNDN);
    mpfr_log2(term.v, term.v, MPFR_RNDN);
    EXPECT_LT(mpfr_get_d(term.v, MPFR_RNDN), -64.0 * N) << (first == 3 ? "sine" : "cosine");
  }
}

TEST(TrigConstants, InverseFactorialsAndSeriesLengths) {
  check_series(kNarrowInverseFactorials, kNarrowSeries);
  check_series(kWideInverseFactorials, kWideSeries);
}

// The reduction's precision rests on how near a double below 2^20 can come to a multiple of
// pi/2: walk every multiple and find the nearest double to each.
TEST(TrigConstants, NoDoubleInRangeComesNearAMultipleOfHalfPi) {
  // 256 bits, stepped by addition: the sum's error stays below 2^-210.
  Big half_pi(256), multiple(256), distance(256);
  mpfr_const_pi(half_pi.v, MPFR_RNDN);
  mpfr_div_2ui(half_pi.v, half_pi.v, 1, MPFR_RNDN);
  mpfr_set_ui(multiple.v, 0, MPFR_RNDN);
  mpfr_exp_t closest = 0;
  const double limit = std::ldexp(1.0, kTrigExponentLimit);
  for (;;) {
    mpfr_add(multiple.v, multiple.v, half_pi.v, MPFR_RNDN);
    const double nearest = mpfr_get_d(multiple.v, MPFR_RNDN);
    if (nearest >= limit) break;
    mpfr_sub_d(distance.v, multiple.v, nearest, MPFR_RNDN);
    closest = std::min(closest, mpfr_get_exp(distance.v));  // |distance| < 2^exp
  }
  RecordProperty("closest_log2_below", static_cast<int>(closest));
  EXPECT_GE(closest, -60);
}

#if defined(__SIZEOF_INT128__)
TEST(TrigWide, PortableProductMatchesTheNativeOne) {
  __extension__ using U128 = unsigned __int128;
  std::mt19937_64 random(1);
  std::vector<uint64_t> values = {
      0, 1, 2, 0xFFFFFFFF, 0x100000000, ~uint64_t{0}, ~uint64_t{0} - 1, uint64_t{1} << 63};
  for (int i = 0; i < 2000; ++i)
    values.push_back(random() >> (random() % 64));
  for (const uint64_t a : values) {
    for (const uint64_t b : values) {
      const Product64 p = mul_64x64_portable(a, b);
      const U128 want = static_cast<U128>(a) * b;
      ASSERT_EQ(p.lo, static_cast<uint64_t>(want)) << a << " * " << b;
      ASSERT_EQ(p.hi, static_cast<uint64_t>(want >> 64)) << a << " * " << b;
    }
  }
}
#endif

// Uniform over the scene's range and log-uniform over the whole exact range, both signs.
TEST(TrigRandom, MatchesTheReference) {
  std::mt19937_64 random(2);
  std::uniform_real_distribution<double> scene_range(-64.0, 64.0);
  std::vector<double> arguments;
  for (int i = 0; i < 100000; ++i)
    arguments.push_back(scene_range(random));
  for (int i = 0; i < 100000; ++i) {
    const int exponent = -28 + static_cast<int>(random() % (kTrigExponentLimit + 28));
    const double x =
        std::ldexp(1.0 + std::ldexp(static_cast<double>(random() >> 11), -53), exponent);
    arguments.push_back(random() % 2 ? -x : x);
  }
  EXPECT_EQ(mismatches(arguments), 0);
}

// The list whose digest trig_digest_test.cpp compares on every platform.
TEST(TrigRandom, TheCrossPlatformListMatchesTheReference) {
  uint64_t state = 1;
  std::vector<double> arguments;
  for (int i = 0; i < kDigestArguments; ++i)
    arguments.push_back(digest_argument(state, i));
  EXPECT_EQ(mismatches(arguments), 0);
}

// The doubles nearest to multiples of pi/4 (where sin or cos vanishes, or the reduction
// switches quadrant) and a few neighbours each, small multiples and some up to the limit.
TEST(TrigEdges, NearMultiplesOfQuarterPi) {
  Big quarter_pi(512), multiple(512);
  mpfr_const_pi(quarter_pi.v, MPFR_RNDN);
  mpfr_div_2ui(quarter_pi.v, quarter_pi.v, 2, MPFR_RNDN);
  std::vector<unsigned long> multiples;
  for (unsigned long k = 1; k <= 200; ++k)
    multiples.push_back(k);
  std::mt19937_64 random(3);
  for (int i = 0; i < 300; ++i)
    multiples.push_back(1 + random() % 1335000);
  std::vector<double> arguments;
  for (const unsigned long k : multiples) {
    mpfr_mul_ui(multiple.v, quarter_pi.v, k, MPFR_RNDN);
    double x = mpfr_get_d(multiple.v, MPFR_RNDN);
    if (x >= std::ldexp(1.0, kTrigExponentLimit)) continue;
    for (int i = 0; i < 8; ++i)
      x = std::nextafter(x, 0.0);
    for (int i = 0; i < 17; ++i, x = std::nextafter(x, 1e300)) {
      arguments.push_back(x);
      arguments.push_back(-x);
    }
  }
  EXPECT_EQ(mismatches(arguments), 0);
}

// Tiny arguments around the two shortcuts, subnormals, zeros, and the ends of the exact range.
TEST(TrigEdges, TinyZeroAndTheRangeEnds) {
  std::vector<double> arguments = {0.0,
                                   -0.0,
                                   std::numeric_limits<double>::denorm_min(),
                                   std::numeric_limits<double>::min(),
                                   std::nextafter(std::numeric_limits<double>::min(), 0.0),
                                   0x1p-1000,
                                   0x1p-60};
  for (const double edge : {0x1p-28, 0x1p-27, 0x1p-26, 0x1p-25, 0.5, 1.0, 0x1p20}) {
    double below = edge, above = edge;
    for (int i = 0; i < 64; ++i) {
      below = std::nextafter(below, 0.0);
      arguments.push_back(below);
      arguments.push_back(above);
      above = std::nextafter(above, 1e300);
    }
  }
  std::vector<double> both;
  for (const double x : arguments) {
    if (x < 0x1p20) {
      both.push_back(x);
      both.push_back(-x);
    }
  }
  EXPECT_EQ(mismatches(both), 0);
  EXPECT_EQ(bits_of(exact_sin(-0.0)), bits_of(-0.0));
  EXPECT_EQ(bits_of(exact_cos(-0.0)), bits_of(1.0));
}

// Outside the exact range: the C library's values, and NaN for infinities and NaNs.
TEST(TrigEdges, BeyondTheRange) {
  for (const double x : {0x1p20, -0x1p20, 1e6 + 0.5, 1e300, -1e300}) {
    EXPECT_EQ(bits_of(exact_sin(x)), bits_of(std::sin(x))) << x;
    EXPECT_EQ(bits_of(exact_cos(x)), bits_of(std::cos(x))) << x;
  }
  const double inf = std::numeric_limits<double>::infinity();
  for (const double x : {inf, -inf, std::numeric_limits<double>::quiet_NaN(),
                         std::numeric_limits<double>::signaling_NaN()}) {
    EXPECT_TRUE(std::isnan(exact_sin(x))) << x;
    EXPECT_TRUE(std::isnan(exact_cos(x))) << x;
  }
}

// Every t the scene reaches in a slice of the clock's range (and every 4099th tick over the
// whole of it), with the wobble's seven calls; and the rotations' float arguments.
TEST(TrigScene, MatchesTheReferenceAtTheScenesArguments) {
  std::vector<double> wobble;
  const auto add_tick = [&wobble](uint32_t ticks) {
    TrigCall calls[7];
    scene_wobble_calls(scene_wobble_time(ticks), calls);
    for (const TrigCall &c : calls)
      wobble.push_back(c.x);
  };
  for (uint32_t ticks = 0; ticks < 20000; ++ticks)
    add_tick(ticks);
  for (uint64_t ticks = 0; ticks <= 0xFFFFFFFF; ticks += 4099 * 97)
    add_tick(static_cast<uint32_t>(ticks));
  float t = scene_wobble_time(4000000000u);
  for (int i = 0; i < 10000; ++i, t = std::nextafter(t, 100.0f)) {
    TrigCall calls[7];
    scene_wobble_calls(t, calls);
    for (const TrigCall &c : calls)
      wobble.push_back(c.x);
  }
  EXPECT_EQ(mismatches(wobble), 0);

  std::vector<double> rotations;
  std::mt19937 random(4);
  std::uniform_real_distribution<float> turn(-10.0f, 10.0f);
  for (int i = 0; i < 50000; ++i)
    rotations.push_back(turn(random));
  EXPECT_EQ(mismatches(rotations), 0);
}

// The 256-bit path on its own (the 128-bit one nearly always decides, so it is hardly reached
// otherwise): it must decide and agree wherever the narrow one does.
TEST(TrigPaths, WidePathDecidesAndAgrees) {
  std::mt19937_64 random(5);
  std::uniform_real_distribution<double> scene_range(-64.0, 64.0);
  int undecided_narrow = 0;
  for (int i = 0; i < 20000; ++i) {
    const double x = i < 10000 ? scene_range(random) : std::ldexp(scene_range(random), -20);
    for (const bool cosine : {false, true}) {
      const TrigTry wide = trig_try(x, cosine, kWideLimbs);
      const TrigTry narrow = trig_try(x, cosine, kNarrowLimbs);
      ASSERT_TRUE(wide.decided) << std::hexfloat << x;
      ASSERT_EQ(bits_of(wide.value), bits_of(reference_trig(x, cosine))) << std::hexfloat << x;
      if (narrow.decided)
        ASSERT_EQ(bits_of(narrow.value), bits_of(wide.value)) << std::hexfloat << x;
      else
        ++undecided_narrow;
    }
  }
  EXPECT_EQ(undecided_narrow, 0);
}

}  // namespace
