#include <gtest/gtest.h>

// The software type exists where the compiler has unsigned __int128.
#if defined(__SIZEOF_INT128__)

#include <cfloat>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>

#include "exact/extended.h"

// The software extended type: a table of edge cases with the x87's answers, which runs on every
// machine, and where the x87 is at hand a comparison with it on operands built to sit on and
// around rounding boundaries.

namespace {

constexpr uint64_t kOne = kExtendedOne;
constexpr uint64_t kAllOnes = ~uint64_t{0};

Extended bits(uint64_t significand, uint16_t sign_exponent) {
  return extended_from_bits(significand, sign_exponent);
}

testing::AssertionResult same_bits(Extended got, Extended want) {
  if (got.significand == want.significand && got.sign_exponent == want.sign_exponent)
    return testing::AssertionSuccess();
  return testing::AssertionFailure()
         << std::hex << "got " << got.sign_exponent << ":" << got.significand << ", want "
         << want.sign_exponent << ":" << want.significand;
}

uint32_t float_bits(float f) {
  return tw::bit_cast<uint32_t>(f);
}
uint64_t double_bits(double d) {
  return tw::bit_cast<uint64_t>(d);
}

// One of the four operations, named by its sign; the same for the software type and the x87's.
template <typename Number>
Number apply(char op, Number a, Number b) {
  switch (op) {
    case '+':
      return a + b;
    case '-':
      return a - b;
    case '*':
      return a * b;
    default:
      return a / b;
  }
}

// Binary operations at the edges: zero signs, cancellation, overflow, invalid operations.
TEST(Extended, ArithmeticEdgeCases) {
  const Extended inf = bits(kOne, kExtendedTop), minus_inf = -inf;
  const Extended largest = bits(kAllOnes, kExtendedTop - 1);
  const Extended one = 1.0, third = bits(0xAAAAAAAAAAAAAAABu, 0x3FFD);
  struct Case {
    char op;
    Extended a, b, want;
  };
  const Case cases[] = {
      {'+', 0.0, -0.0, 0.0},
      {'+', -0.0, -0.0, -0.0},
      {'-', -0.0, 0.0, -0.0},
      {'-', 0.0, 0.0, 0.0},
      {'+', 1.5, -1.5, 0.0},
      {'-', -2.0, -2.0, 0.0},
      {'+', 3.0, -0.0, 3.0},
      {'+', -0.0, -7.0, -7.0},
      {'*', -0.0, 5.0, -0.0},
      {'*', -3.0, 0.0, -0.0},
      {'*', -0.0, -0.0, 0.0},
      {'*', 0.0, kExtendedDefaultNan, kExtendedDefaultNan},
      {'/', 0.0, -4.0, -0.0},
      {'/', one, 3.0, third},
      {'/', 3.0, 1.5, 2.0},  // equal significands
      {'/', 1e10, -1e10, -1.0},
      {'/', -1.0, 0.0, minus_inf},
      {'/', 1.0, minus_inf, -0.0},
      {'+', largest, largest, inf},
      {'*', largest, -2.0, minus_inf},
      {'/', largest, 0.5, inf},
      {'+', inf, -1e300, inf},
      {'*', minus_inf, -2.0, inf},
      {'+', inf, minus_inf, kExtendedDefaultNan},
      {'*', inf, 0.0, kExtendedDefaultNan},
      {'/', 0.0, 0.0, kExtendedDefaultNan},
      {'/', inf, inf, kExtendedDefaultNan},
      {'+', kExtendedDefaultNan, 1.0, kExtendedDefaultNan},
      // 1 + 2^-64 is a tie between 1 and its successor: it stays at the even 1.
      {'+', one, bits(kOne, kExtendedBias - 64), one},
      {'+', one, bits(kOne + 1, kExtendedBias - 64), bits(kOne + 1, kExtendedBias)},
      // 2 - 2^-64 rounds to 2: the all-ones significand carries into the exponent.
      {'-', 2.0, bits(kOne, kExtendedBias - 64), 2.0},
      {'+', bits(kAllOnes, kExtendedBias), bits(kOne, kExtendedBias - 64), 2.0},
      // 1 - 2^-65 - 2^-128 lies just below the midpoint of 1 - 2^-64 and 1: only the bit that
      // falls out of reach tells it from a tie.
      {'-', one, bits(kOne + 1, kExtendedBias - 65), bits(kAllOnes, kExtendedBias - 1)},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message()
                 << std::hex << c.a.sign_exponent << ":" << c.a.significand << " " << c.op << " "
                 << c.b.sign_exponent << ":" << c.b.significand);
    EXPECT_TRUE(same_bits(apply(c.op, c.a, c.b), c.want));
  }
  EXPECT_TRUE(same_bits(-Extended{0.0}, -0.0));
}

// Below 2^-16382 the x87 keeps a denormal; this type gives a zero of the result's sign.
TEST(Extended, ResultsBelowTheNormalRangeBecomeZero) {
  const Extended tiny = bits(kOne, 1);  // 2^-16382
  EXPECT_TRUE(same_bits(tiny * Extended{0.5}, 0.0));
  EXPECT_TRUE(same_bits(tiny * Extended{-0.75}, -0.0));
  EXPECT_TRUE(same_bits(-tiny / Extended{3.0}, -0.0));
  EXPECT_TRUE(same_bits(bits(kOne + 1, 1) - tiny, 0.0));
  EXPECT_TRUE(same_bits(tiny * Extended{1.0}, tiny));
}

TEST(Extended, ConversionsIn) {
  struct Case {
    Extended got, want;
  };
  const Case cases[] = {
      {0.0f, bits(0, 0)},
      {-0.0, bits(0, kExtendedSign)},
      {1.0f, bits(kOne, kExtendedBias)},
      {-1.5, bits(kOne | kOne >> 1, kExtendedSign | kExtendedBias)},
      {tw::bit_cast<float>(1u), bits(kOne, kExtendedBias - 149)},
      {tw::bit_cast<float>(0x00600000u), bits(kOne | kOne >> 1, kExtendedBias - 127)},
      {tw::bit_cast<double>(uint64_t{1}), bits(kOne, kExtendedBias - 1074)},
      {DBL_MAX, bits(kAllOnes << 11, kExtendedBias + 1023)},
      {-tw::bit_cast<double>(0x7FF0000000000000u), bits(kOne, kExtendedSign | kExtendedTop)},
      // A signalling NaN arrives quiet, its payload kept.
      {tw::bit_cast<float>(0x7F800001u), bits(0xC000010000000000u, kExtendedTop)},
      {int32_t{0}, bits(0, 0)},
      {int32_t{-1}, bits(kOne, kExtendedSign | kExtendedBias)},
      {INT32_MIN, bits(kOne, kExtendedSign | (kExtendedBias + 31))},
      {INT32_MAX, bits(0xFFFFFFFEu * (uint64_t{1} << 32), kExtendedBias + 30)},
      {UINT32_MAX, bits(0xFFFFFFFFu * (uint64_t{1} << 32), kExtendedBias + 31)},
  };
  for (const Case &c : cases)
    EXPECT_TRUE(same_bits(c.got, c.want));
  static_assert(to_double(Extended{0.1}) == 0.1, "conversions serve constants");
}

TEST(Extended, ConversionsToFloatAndDouble) {
  struct Case {
    Extended value;
    uint32_t float_want;
    uint64_t double_want;
  };
  const uint16_t b = kExtendedBias;
  const Case cases[] = {
      {0.1, 0x3DCCCCCDu, 0x3FB999999999999Au},
      {-0.0, 0x80000000u, 0x8000000000000000u},
      // Ties at the float's last place go to even; a bit below the tie decides.
      {bits(0x8000008000000000u, b), 0x3F800000u, 0x3FF0000010000000u},
      {bits(0x8000018000000000u, b), 0x3F800002u, 0x3FF0000030000000u},
      {bits(0x8000008000000001u, b), 0x3F800001u, 0x3FF0000010000000u},
      {bits(0x8000000000000400u, b), 0x3F800000u, 0x3FF0000000000000u},
      {bits(0x8000000000000C00u, b), 0x3F800000u, 0x3FF0000000000002u},
      // Float subnormals: 2^-149 exact, 2^-150 a tie to zero, 1.5 * 2^-149 a tie to 2^-148.
      {bits(kOne, b - 149), 0x00000001u, 0x36A0000000000000u},
      {bits(kOne, b - 150), 0x00000000u, 0x3690000000000000u},
      {bits(kOne + 1, b - 150), 0x00000001u, 0x3690000000000000u},
      {bits(kOne | kOne >> 1, b - 149), 0x00000002u, 0x36A8000000000000u},
      {bits(kOne, b - 151), 0x00000000u, 0x3680000000000000u},
      {bits(kAllOnes, b - 127), 0x00800000u, 0x3810000000000000u},
      // Double subnormals likewise.
      {bits(kOne, b - 1075), 0x00000000u, 0x0000000000000000u},
      {bits(kOne + 1, b - 1075), 0x00000000u, 0x0000000000000001u},
      {bits(kOne | kOne >> 1, -1074 + b), 0x00000000u, 0x0000000000000002u},
      {bits(kAllOnes, b - 1023), 0x00000000u, 0x0010000000000000u},
      {bits(kOne, b - 16000), 0x00000000u, 0x0000000000000000u},
      // Overflow: past the largest finite by half its last place rounds to infinity.
      {bits(0xFFFFFF7FFFFFFFFFu, b + 127), 0x7F7FFFFFu, 0x47EFFFFFF0000000u},
      {bits(0xFFFFFF8000000000u, b + 127), 0x7F800000u, 0x47EFFFFFF0000000u},
      {bits(0xFFFFFFFFFFFFFBFFu, b + 1023), 0x7F800000u, 0x7FEFFFFFFFFFFFFFu},
      {bits(0xFFFFFFFFFFFFFC00u, kExtendedSign | (b + 1023)), 0xFF800000u, 0xFFF0000000000000u},
      {bits(kOne, b + 2000), 0x7F800000u, 0x7FF0000000000000u},
      {bits(kOne, kExtendedTop), 0x7F800000u, 0x7FF0000000000000u},
      {kExtendedDefaultNan, 0xFFC00000u, 0xFFF8000000000000u},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message()
                 << std::hex << c.value.sign_exponent << ":" << c.value.significand);
    EXPECT_EQ(float_bits(to_float(c.value)), c.float_want);
    EXPECT_EQ(double_bits(to_double(c.value)), c.double_want);
  }
}

TEST(Extended, NearestInteger) {
  const uint32_t indefinite = 0x80000000u;
  struct Case {
    Extended value;
    uint32_t want;
  };
  const uint16_t b = kExtendedBias;
  const Case cases[] = {
      {0.0, 0},
      {-0.0, 0},
      {0.25, 0},
      {0.5, 0},
      {bits(kOne + 1, b - 1), 1},  // just above a half
      {-0.5, 0},
      {bits(kAllOnes, b - 2), 0},  // just below a half
      {1.5, 2},
      {2.5, 2},
      {-1.5, 0u - 2},
      {-2.5, 0u - 2},
      {3.4999999, 3},
      {1e9 + 0.5, 1000000000},
      {2147483647.0, 2147483647},
      {2147483647.25, 2147483647},
      {2147483647.5, indefinite},   // rounds to 2^31
      {-2147483648.0, indefinite},  // in range, and the same bits
      {-2147483648.5, indefinite},  // a tie to the even -2^31
      {-2147483648.75, indefinite},
      {4294967296.0, indefinite},
      {1e300, indefinite},
      {bits(kOne, kExtendedTop), indefinite},
      {kExtendedDefaultNan, indefinite},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message()
                 << std::hex << c.value.sign_exponent << ":" << c.value.significand);
    EXPECT_EQ(static_cast<uint32_t>(nearest(c.value)), c.want);
  }
}

// WebAssembly's 128-bit product, from 32-bit halves, against the compiler's.
TEST(Extended, ProductFromHalves) {
  __extension__ typedef unsigned __int128 Wide;
  std::mt19937_64 rng{7};
  for (int i = 0; i < 100000; ++i) {
    const uint64_t a = i == 0 ? kAllOnes : rng() >> (rng() % 64), b = i == 0 ? kAllOnes : rng();
    const Product64 product = mul_64x64_portable(a, b);
    const uint64_t high = product.hi, low = product.lo;
    const Wide want = Wide{a} * b;
    ASSERT_EQ(high, static_cast<uint64_t>(want >> 64)) << std::hex << a << " " << b;
    ASSERT_EQ(low, static_cast<uint64_t>(want)) << std::hex << a << " " << b;
  }
}

TEST(Extended, Equality) {
  EXPECT_TRUE(Extended{0.0} == Extended{-0.0});
  EXPECT_TRUE(Extended{1.25} == Extended{1.25f});
  EXPECT_FALSE(Extended{1.25} == Extended{-1.25});
  EXPECT_FALSE(kExtendedDefaultNan == kExtendedDefaultNan);
}

#if (defined(__i386__) || defined(__x86_64__)) && LDBL_MANT_DIG == 64

// The x87 itself, through long double, for the same operands.
long double as_x87(Extended v) {
  long double x = 0;
  std::memcpy(&x, &v, 10);
  return x;
}

Extended from_x87(long double x) {
  Extended v{};
  std::memcpy(&v, &x, 10);
  return v;
}

int32_t x87_nearest(long double x) {
  int32_t result;
  __asm__("fistpl %0" : "=m"(result) : "t"(x) : "st");
  return result;
}

constexpr int kSamples = 200000;

class AgainstX87 : public testing::Test {
 protected:
  void SetUp() override {
    // Round to nearest, 64-bit significand, every exception masked.
    const uint16_t control = 0x037F;
    __asm__ volatile("fldcw %0" : : "m"(control));
  }

  uint64_t random() { return rng(); }
  uint32_t below(uint32_t n) { return static_cast<uint32_t>(rng() % n); }
  uint16_t sign() { return rng() & 1 ? kExtendedSign : 0; }
  uint64_t significand() { return rng() | kOne; }
  // A value well inside the range, its exponent within 40 of 1.
  Extended ordinary() { return bits(significand(), sign() | (kExtendedBias - 40 + below(81))); }

  // Compares one operation with the x87's; counts and reports the first few differences.
  void check(char op, Extended a, Extended b) {
    const Extended got = apply(op, a, b);
    const Extended want = from_x87(apply(op, as_x87(a), as_x87(b)));
    ++compared;
    if (!(got.significand == want.significand && got.sign_exponent == want.sign_exponent)) {
      if (++failures <= 5) {
        ADD_FAILURE() << std::hex << a.sign_exponent << ":" << a.significand << " " << op << " "
                      << b.sign_exponent << ":" << b.significand << ": "
                      << same_bits(got, want).message();
      }
    }
  }

  void TearDown() override {
    EXPECT_EQ(failures, 0) << "of " << compared;
    std::printf("[ compared ] %d operations with the x87\n", compared);
  }

  std::mt19937_64 rng{20261222};
  int compared = 0;
  int failures = 0;
};

TEST_F(AgainstX87, RandomOperands) {
  for (int i = 0; i < kSamples; ++i) {
    const Extended a = ordinary(), b = ordinary();
    for (char op : {'+', '-', '*', '/'})
      check(op, a, b);
  }
}

// The smaller operand's bits below the larger's last place set to a half, a half plus or minus
// one, or nothing at all, at every exponent distance up to past the significand's width; the
// larger one often all ones, so that the sum carries.
TEST_F(AgainstX87, SumsOnRoundingBoundaries) {
  for (int i = 0; i < kSamples; ++i) {
    Extended a = ordinary();
    if (i % 3 == 0) a.significand = kAllOnes - below(4);
    if (i % 3 == 1)
      a.significand = kOne + below(2);  // a power of two: the difference drops a place
    const uint32_t distance = i % 4 == 0 ? below(140) : (i % 4 == 1 ? 60 + below(10) : below(4));
    uint64_t small = significand();
    const uint32_t width = distance < 64 ? distance : 64;
    if (width > 0 && distance <= 64) {
      const uint64_t half = uint64_t{1} << (width - 1);
      const uint64_t patterns[] = {half, half + 1, half - 1, 0, width < 64 ? (half << 1) - 1 : 0};
      const uint64_t low = patterns[below(5)];
      const uint64_t mask = width < 64 ? (uint64_t{1} << width) - 1 : kAllOnes;
      small = (small & ~mask) | (low & mask) | kOne;
    } else if (distance > 64) {  // wholly below the last place: its lowest bits decide ties
      small = i % 2 ? kOne + below(4) : kAllOnes - below(4);
    }
    const int32_t exponent = (a.sign_exponent & kExtendedTop) - static_cast<int32_t>(distance);
    const Extended b = bits(small, sign() | static_cast<uint16_t>(exponent));
    check('+', a, b);
    check('-', a, b);
    check('+', b, a);
  }
}

// Near-equal operands of opposite effect: everything above the last few bits cancels.
TEST_F(AgainstX87, Cancellation) {
  for (int i = 0; i < kSamples; ++i) {
    Extended a = ordinary();
    Extended b = a;
    b.significand = (a.significand + (random() % 9) - 4) | kOne;
    if (i % 2) b.significand ^= random() & ((uint64_t{1} << below(64)) - 1);
    if (i % 3 == 0) {  // one exponent apart: 1.000... against 0.1111...
      a.significand = kOne + below(8);
      b = bits(kAllOnes - below(8), a.sign_exponent - 1);
    }
    check('-', a, b);
    check('+', a, -b);
  }
}

// Odd significands of p and 65 - p (or 66 - p) bits: their product has 65 (or 66) bits, so it
// is a tie (or the bit after one) between two neighbours.
TEST_F(AgainstX87, ProductsOnTies) {
  for (int i = 0; i < kSamples; ++i) {
    const int p = 1 + below(64);
    const int q = 65 - p + static_cast<int>(below(2));
    if (q < 1 || q > 64) continue;
    auto odd_with = [&](int width) {
      uint64_t m = width == 64 ? random() : random() & ((uint64_t{1} << width) - 1);
      m |= 1 | (uint64_t{1} << (width - 1));
      return m << (64 - width);
    };
    const Extended a = bits(odd_with(p), sign() | (kExtendedBias + below(20)));
    const Extended b = bits(odd_with(q), sign() | (kExtendedBias - below(20)));
    check('*', a, b);
  }
}

// Significands of at most 32 bits (widened floats and int32s) multiply exactly in one word;
// a single bit more on either side takes the rounding path. Both, with zero operands and with
// products on either side of the overflow.
TEST_F(AgainstX87, ProductsOfShortSignificands) {
  auto short_significand = [&](int width) {  // exactly width bits wide, its last one set
    const uint64_t m = (random() >> (64 - width)) | (uint64_t{1} << (width - 1)) | 1;
    return m << (64 - width);
  };
  for (int i = 0; i < kSamples; ++i) {
    const int width_a = 1 + static_cast<int>(below(33)), width_b = 1 + static_cast<int>(below(33));
    const bool high = i % 3 == 0;  // the product's exponent around the largest finite one's
    auto exponent = [&] {
      return high ? kExtendedBias + 8190 + below(4) : kExtendedBias - 20 + below(41);
    };
    Extended a = bits(short_significand(width_a), sign() | static_cast<uint16_t>(exponent()));
    const Extended b = bits(short_significand(width_b), sign() | static_cast<uint16_t>(exponent()));
    if (i % 10 == 0) a = bits(0, sign());
    check('*', a, b);
    check('*', b, a);
  }
}

// Dividends built from a quotient that lies on, or one bit off, the midpoint between two
// neighbours, and exact quotients; every other divisor is at most 32 bits wide, as one widened
// from an int32 or a float is, which the division takes a shorter way.
TEST_F(AgainstX87, QuotientsNearTies) {
  __extension__ typedef unsigned __int128 Wide;
  for (int i = 0; i < kSamples; ++i) {
    const uint64_t d = i % 2 ? significand() : significand() & ~uint64_t{0} << (32 + below(32));
    const Wide midpoint = (Wide{significand()} << 1) | 1;  // 65 bits, its last one the half
    const Wide product = midpoint * d;                     // 128 or 129 bits
    // Keep the top 64 bits, nudged by one either way.
    const int drop = (product >> 127) > 1 ? 65 : 64;
    uint64_t n = static_cast<uint64_t>(product >> drop);
    n += static_cast<uint64_t>(below(3)) - 1;
    n |= kOne;
    const Extended a = bits(n, sign() | (kExtendedBias + below(20)));
    const Extended b = bits(d, sign() | (kExtendedBias - below(20)));
    check('/', a, b);
    // n * m / m, for an m short enough that the product keeps 64 bits.
    const int m_width = 1 + below(32);
    const uint64_t m = (random() >> (64 - m_width)) | (uint64_t{1} << (m_width - 1));
    const uint64_t k = random() >> m_width | (uint64_t{1} << (63 - m_width));
    const uint64_t exact = k * m;
    const int lead = std::countl_zero(exact);
    check('/', bits(exact << lead, sign() | kExtendedBias),
          bits(m << (64 - m_width), kExtendedBias));
  }
}

// To float and double: bits below the target's last place on and around a half, across the
// normal range, its top (overflow) and the subnormals.
TEST_F(AgainstX87, ConversionsOut) {
  for (int i = 0; i < kSamples; ++i) {
    for (const int fraction : {23, 52}) {
      const int emin = fraction == 23 ? -126 : -1022, emax = fraction == 23 ? 127 : 1023;
      int exponent;
      switch (i % 3) {
        case 0:
          exponent = emin - fraction - 3 + static_cast<int>(below(fraction + 6));
          break;
        case 1:
          exponent = emax - 2 + static_cast<int>(below(4));
          break;
        default:
          exponent = emin + static_cast<int>(below(emax - emin));
      }
      // The target keeps fraction + 1 bits of a normal value, fewer of a subnormal.
      const int kept = fraction + 1 - (exponent < emin ? emin - exponent : 0);
      uint64_t s = significand();
      if (kept >= 0 && kept < 64) {
        const int rest = 64 - kept;
        const uint64_t half = uint64_t{1} << (rest - 1);
        const uint64_t patterns[] = {half, half + 1, half - 1, (half << 1) - 1, 0};
        const uint64_t mask = rest < 64 ? (uint64_t{1} << rest) - 1 : kAllOnes;
        s = (s & ~mask) | (patterns[below(5)] & mask) | kOne;
        if (i % 7 == 0) s |= ~mask;  // all ones above: a carry into the exponent
      }
      const Extended v = bits(s, sign() | static_cast<uint16_t>(kExtendedBias + exponent));
      const long double x = as_x87(v);
      ++compared;
      if (fraction == 23) {
        volatile float want = static_cast<float>(x);
        EXPECT_EQ(float_bits(to_float(v)), float_bits(want)) << std::hex << s << " " << exponent;
      } else {
        volatile double want = static_cast<double>(x);
        EXPECT_EQ(double_bits(to_double(v)), double_bits(want)) << std::hex << s << " " << exponent;
      }
    }
  }
}

// Every float and double bit pattern class (subnormals, infinities, NaNs), and int32 and
// uint32, widen as the x87 loads them.
TEST_F(AgainstX87, ConversionsIn) {
  for (int i = 0; i < kSamples; ++i) {
    const uint64_t r = random();
    const float f = tw::bit_cast<float>(static_cast<uint32_t>(i % 4 == 0 ? r & 0x807FFFFF : r));
    const double d = tw::bit_cast<double>(i % 4 == 1 ? r & 0x800FFFFFFFFFFFFFu
                                                     : (i % 4 == 2 ? r | 0x7FF0000000000000u : r));
    const int32_t n = static_cast<int32_t>(r >> below(32));
    const uint32_t u = static_cast<uint32_t>(r >> 32 >> below(32));
    EXPECT_TRUE(same_bits(Extended{f}, from_x87(f)));
    EXPECT_TRUE(same_bits(Extended{d}, from_x87(d)));
    EXPECT_TRUE(same_bits(Extended{n}, from_x87(n)));
    EXPECT_TRUE(same_bits(Extended{u}, from_x87(u)));
    compared += 4;
  }
}

// Halves, and a bit either side of them, at every magnitude up to past 2^31.
TEST_F(AgainstX87, NearestInteger) {
  for (int i = 0; i < kSamples; ++i) {
    const int exponent = -3 + static_cast<int>(below(37));
    uint64_t s = significand();
    if (exponent >= -1 && exponent < 63) {
      const int rest = 63 - exponent;  // bits below the units place
      const uint64_t half = uint64_t{1} << (rest - 1);
      const uint64_t patterns[] = {half, half + 1, half - 1, 0};
      const uint64_t mask = rest < 64 ? (uint64_t{1} << rest) - 1 : kAllOnes;
      s = (s & ~mask) | (patterns[below(4)] & mask) | kOne;
      if (i % 5 == 0 && exponent == 30) s |= ~mask;  // rounds up to 2^31
    }
    const Extended v = bits(s, sign() | static_cast<uint16_t>(kExtendedBias + exponent));
    ++compared;
    EXPECT_EQ(nearest(v), x87_nearest(as_x87(v))) << std::hex << v.sign_exponent << ":" << s;
  }
}

#endif

}  // namespace

#endif
