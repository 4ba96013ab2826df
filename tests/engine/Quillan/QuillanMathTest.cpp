/*
 * Exercises the static CMath helpers: constants, float and integer conversions, divisions, small
 * filters, approximations, shaping curves, root finding and batch routines. Exact results are
 * compared with plain equality, and approximations with a tolerance against the standard library
 * or a known value. Integer helpers are checked by sweeps, exhaustive small inputs or sorting, and
 * the edge cases pinned here are mostly rounding, negative input and overflow. Inputs that break a
 * precondition are expected to abort, which the death tests confirm.
 */
#include "Quillan/CMath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>

using namespace NQuillan;

namespace {

// Copies the bits instead of casting the pointer, which would break the aliasing rules. It lets a
// constant be compared bit for bit, free of decimal conversion.
float Bits(uint32_t b) {
  float f;
  std::memcpy(&f, &b, 4);
  return f;
}

}  // namespace

TEST(QuillanMath, ConstantsAreTheStatedFloats) {
  EXPECT_EQ(CMath::s_twoPi, Bits(0x40C90FDB));
  EXPECT_EQ(CMath::s_infinity, Bits(0x7F800000));
  EXPECT_EQ(CMath::s_ooTwoPi, 1.0f / Bits(0x40C90FDB));
}

// The default tolerance lies between 2^-23, one float step above 1, and 2^-21, four steps. The
// three-argument form takes its own tolerance instead.
TEST(QuillanMath, FequalTolerance) {
  EXPECT_TRUE(CMath::fequal_(1.0f, 1.0f + std::ldexp(1.0f, -23)));
  EXPECT_FALSE(CMath::fequal_(1.0f, 1.0f + std::ldexp(1.0f, -21)));
  EXPECT_TRUE(CMath::fnotequal_(1.0f, 1.0f + std::ldexp(1.0f, -21)));
  EXPECT_TRUE(CMath::fequalz_(1.0f, 1.4f, 0.5f));
  EXPECT_FALSE(CMath::fequalz_(1.0f, 1.6f, 0.5f));
}

// This is nearly truncation, but a value very close to the next integer is carried up to it:
// 3.99996 gives 3, while 3.99999 gives 4.
TEST(QuillanMath, FloatToByteRoundsThroughTheSum) {
  struct { float x; uint32_t expected; } rows[] = {
      {0.0f, 0}, {255.9999f, 255}, {3.99996f, 3}, {3.99999f, 4}, {1.5f, 1}, {200.0f, 200}};
  for (const auto& r : rows)
    EXPECT_EQ(CMath::FloatToByte(r.x), r.expected) << r.x;
}

// The accepted range for a byte ends at 255.9999, not 255, since the fraction is dropped. The
// square root checks its argument in the float and double forms alike.
TEST(QuillanMathDeathTest, AssertingConversions) {
  EXPECT_DEATH(CMath::FloatToByte(256.0f), "x <= 255.9999f");
  EXPECT_DEATH(CMath::FloatToByte(-1.0f), "x >= 0.0f");
  EXPECT_DEATH(CMath::sqrt(-1.0f), "\"x >= .0f\", x = -1.000000");
  EXPECT_DEATH(CMath::sqrt(-4.0), "x >= .0f");
  EXPECT_DEATH(CMath::FloatToUInt(-0.5f), "r >= .0f");
  EXPECT_DEATH(CMath::RoundToUInt(-0.5f), "r >= .0f");
}

TEST(QuillanMath, IntegerConversions) {
  EXPECT_EQ(CMath::FloatToUInt(3.99f), 3u);
  // Above the largest signed 32-bit value, so a conversion by way of int32_t would fail here.
  EXPECT_EQ(CMath::FloatToUInt(4000000000.0f), 4000000000u);
  // r + 0.5 in single precision, then truncated.
  const struct {
    // Halves go up, as 2.5 + 0.5 = 3. From 2^24 on, floats are at least 2 apart, so adding 0.5
    // changes nothing and the value comes back as it was.
    float    r;
    uint32_t expected;
  } rounds[] = {
      {0.0f, 0},         {0.49f, 0},      {2.49f, 2},         {2.5f, 3},
      {0.49999997f, 1},  // the float sum 1 - 2^-25 rounds to 1.0f
      {8388609.0f, 8388610},   // 2^23 + 1.5 is not a float: the sum rounds to even
      {16777216.0f, 16777216}, {4000000000.0f, 4000000000u},
  };
  for (const auto& row : rounds)
    EXPECT_EQ(CMath::RoundToUInt(row.r), row.expected) << row.r;
}

// Returns the upper 32 bits of the 64-bit product. 6 * (2^32 - 1) is 6 * 2^32 - 6, whose upper
// half is 5. In the signed form -1 * 1 gives -1, because the sign fills the upper half.
TEST(QuillanMath, HighProducts) {
  EXPECT_EQ(CMath::MulHigh(6, 0xFFFFFFFFu), 5u);
  EXPECT_EQ(CMath::MulHigh(6, 0), 0u);
  EXPECT_EQ(CMath::MulHigh(0x80000000u, 0x80000000u), 0x40000000u);
  EXPECT_EQ(CMath::MulHighSigned(-1, 1), -1);
  EXPECT_EQ(CMath::MulHighSigned(0x40000000, 8), 2);
  EXPECT_EQ(CMath::MulHighSigned(-0x40000000, 8), -2);
}

TEST(QuillanMath, DivisionsAreExactOverASampledSweep) {
  std::vector<uint32_t> xs = {0, 1, 2, 3, 4, 5, 8, 9, 10, 81, 84194565u, 603979776u, 0x7FFFFFFFu, 0x80000000u,
                              0xFFFFFFFBu, 0xFFFFFFFEu, 0xFFFFFFFFu};
  // The counter is 64 bits wide because a 32-bit one would wrap round and never pass the limit.
  for (uint64_t x = 0; x <= 0xFFFFFFFFull; x += 65521)
    xs.push_back(static_cast<uint32_t>(x));
  for (uint32_t x : xs) {
    ASSERT_EQ(CMath::DivBy3U(x), x / 3) << x;
    ASSERT_EQ(CMath::DivBy5U(x), x / 5) << x;
    ASSERT_EQ(CMath::DivBy9U(x), x / 9) << x;
    // The same bit pattern is reused as a signed number. The signed divisions round down, whereas
    // the C++ operator rounds towards zero, so the reference is a floor in double, which holds
    // every int32_t exactly.
    int32_t s = static_cast<int32_t>(x);
    ASSERT_EQ(CMath::DivBy3(s), static_cast<int32_t>(std::floor(s / 3.0))) << s;
    ASSERT_EQ(CMath::DivBy5(s), static_cast<int32_t>(std::floor(s / 5.0))) << s;
    ASSERT_EQ(CMath::DivBy9(s), static_cast<int32_t>(std::floor(s / 9.0))) << s;
  }
  EXPECT_EQ(CMath::DivBy5U(10), 2u);
  EXPECT_EQ(CMath::DivBy9U(81), 9u);
  // For example, -10 / 9 is about -1.1 and must give -2, not -1.
  struct { int32_t x, d3, d5, d9; } negatives[] = {
      {-1, -1, -1, -1}, {-3, -1, -1, -1}, {-5, -2, -1, -1}, {-9, -3, -2, -1}, {-10, -4, -2, -2}};
  for (const auto& n : negatives) {
    EXPECT_EQ(CMath::DivBy3(n.x), n.d3) << n.x;
    EXPECT_EQ(CMath::DivBy5(n.x), n.d5) << n.x;
    EXPECT_EQ(CMath::DivBy9(n.x), n.d9) << n.x;
  }
}

TEST(QuillanMath, FiltersOfThreeAndFive) {
  EXPECT_EQ(CMath::Median3(5, 1, 3), 3);
  EXPECT_EQ(CMath::Median5(1, 5, 2, 3, 4), 3);
  EXPECT_EQ(CMath::Range3(-2, 7, 0), 9);
  EXPECT_EQ(CMath::Average3(-1, -1, -1), -1);
  // The sum -1 over 3 is rounded down to -1, not towards 0. The next case needs a sum wider than
  // 32 bits.
  EXPECT_EQ(CMath::Average3(-1, 0, 0), -1);
  EXPECT_EQ(CMath::Average3(INT32_MAX, INT32_MAX, INT32_MAX), INT32_MAX);
  EXPECT_EQ(CMath::Average5(1, 2, 3, 4, 5), 3);
  EXPECT_EQ(CMath::Min5(4, -2, 9, 0, 1), -2);
  EXPECT_EQ(CMath::Max5(4, -2, 9, 0, 1), 9);
  EXPECT_EQ(CMath::Range5(4, -2, 9, 0, 1), 11);
  // Exhaustive over small values: the medians are exact.
  int v[5];
  // 3125 is 5^5: the base-5 digits of i give every combination of five values from -2 to 2,
  // duplicates included.
  for (int i = 0; i < 3125; ++i) {
    for (int k = 0, n = i; k < 5; ++k, n /= 5)
      v[k] = n % 5 - 2;
    int s[5];
    std::copy(v, v + 5, s);
    std::sort(s, s + 5);
    ASSERT_EQ(CMath::Median5(v[0], v[1], v[2], v[3], v[4]), s[2]);
    ASSERT_EQ(CMath::Median3(v[0], v[1], v[2]), std::max(std::min(v[0], v[1]), std::min(std::max(v[0], v[1]), v[2])));
  }
}

TEST(QuillanMath, FiltersOfNineAgainstSorting) {
  std::mt19937 rng(7);
  // The narrow range produces many duplicates and the full range produces sums that overflow 32
  // bits; the loop alternates between them.
  std::uniform_int_distribution<int32_t> small(-3, 3), any(INT32_MIN, INT32_MAX);
  for (int i = 0; i < 20000; ++i) {
    int32_t v[9];
    for (int32_t& e : v)
      e = (i & 1) ? small(rng) : any(rng);
    int32_t s[9];
    std::copy(v, v + 9, s);
    std::sort(s, s + 9);
    ASSERT_EQ(CMath::Median9(v), s[4]);
    ASSERT_EQ(CMath::Min9(v), s[0]);
    ASSERT_EQ(CMath::Max9(v), s[8]);
    // Nine full-range values can add up to about 19 thousand million in size, so the reference sum
    // needs 64 bits.
    int64_t sum = 0;
    for (int32_t e : v)
      sum += e;
    ASSERT_EQ(CMath::Average9(v), static_cast<int32_t>(std::floor(sum / 9.0)));
  }
  int32_t nine[9] = {-1, -1, -1, -1, -1, -1, -1, -1, -1};
  EXPECT_EQ(CMath::Average9(nine), -1);
  EXPECT_EQ(CMath::Range9(nine), 0);
}

// The components are normalised in place, through references. (3, 4) has length 5 and (1, 2, 2)
// has length 3.
TEST(QuillanMath, NormalizeLooseComponents) {
  float x = 3.0f, y = 4.0f;
  CMath::NormalizeXY(x, y);
  EXPECT_FLOAT_EQ(x, 0.6f);
  EXPECT_FLOAT_EQ(y, 0.8f);
  double dx = 0.0, dy = 2.0, dz = 0.0;
  CMath::NormalizeXYZ(dx, dy, dz);
  EXPECT_EQ(dy, 1.0);
  float fx = 1.0f, fy = 2.0f, fz = 2.0f;
  CMath::NormalizeXYZ(fx, fy, fz);
  EXPECT_FLOAT_EQ(fz, 2.0f / 3.0f);
}

TEST(QuillanMath, Log2AndExp2AgainstLibm) {
  // Multiplying instead of adding spreads the samples evenly over the magnitudes.
  for (double x = 1e-6; x < 1e7; x *= 1.37) {
    ASSERT_NEAR(CMath::Log2(x), std::log2(x), 1e-12) << x;
  }
  EXPECT_EQ(CMath::Log2(1.0), 0.0);
  EXPECT_EQ(CMath::Log2(1024.0), 10.0);
  EXPECT_TRUE(std::isinf(CMath::Log2(0.0)) && CMath::Log2(0.0) < 0);
  // 1e-308 is below the smallest normal double, and such inputs give an infinity like zero does,
  // not their true logarithm near -1023.
  EXPECT_TRUE(std::isinf(CMath::Log2(1e-308)));
  for (double x = -60.0; x < 60.0; x += 0.0173) {
    // Compared as a ratio because the results run from 2^-60 to 2^60, where one absolute tolerance
    // could not suit both ends.
    ASSERT_NEAR(CMath::Exp2(x) / std::exp2(x), 1.0, 1e-12) << x;
  }
  EXPECT_EQ(CMath::Exp2(-5000.0), 0.0);
  EXPECT_TRUE(std::isinf(CMath::Exp2(5000.0)));
  // With the natural-log coefficients the caller form is a rough log: exact at powers of two.
  EXPECT_EQ(CMath::LogPoly(0.0, 1, 1, 1, 1), 0.0);
  EXPECT_DOUBLE_EQ(CMath::LogPoly(4.0, 0.0, 0.0, 1.0, -1.0, 2.0), 4.0);
}

TEST(QuillanMath, ArcTanWavesAndSplit) {
  for (float x = -20.0f; x < 20.0f; x += 0.01f)
    ASSERT_NEAR(CMath::ArcTan(x, CMath::s_halfPi), std::atan(x), 2e-4) << x;
  // The rows agree with cos(pi * k * x): x = 0.25 with k = 2 gives cos(pi / 2) = 0.
  struct { float x, k, wave; } rows[] = {{0.0f, 1.0f, 1.0f}, {1.0f, 1.0f, -1.0f}, {0.5f, 1.0f, 0.0f},
                                         {2.0f, 1.0f, 1.0f}, {-1.0f, 1.0f, -1.0f}, {0.25f, 2.0f, 0.0f}};
  for (const auto& r : rows)
    EXPECT_NEAR(CMath::Wave(r.x, r.k), r.wave, 1e-6) << r.x;
  // The shifted form lags by a quarter period, so it starts at 0 and peaks at 0.5.
  EXPECT_NEAR(CMath::WaveShifted(0.5f, 1.0f), 1.0f, 1e-6);
  EXPECT_NEAR(CMath::WaveShifted(0.0f, 1.0f), 0.0f, 1e-6);

  float f;
  EXPECT_EQ(CMath::SplitFloor(2.75f, f), 2);
  EXPECT_FLOAT_EQ(f, 0.75f);
  // The whole part is rounded down, so the fraction stays positive: -2 + 0.75 = -1.25.
  EXPECT_EQ(CMath::SplitFloor(-1.25f, f), -2);
  EXPECT_FLOAT_EQ(f, 0.75f);
  // A negative whole number gives one less and a fraction of exactly 1, so code that uses the
  // fraction must accept 1. The two parts still add up to the input.
  EXPECT_EQ(CMath::SplitFloor(-2.0f, f), -3);
  EXPECT_EQ(f, 1.0f);
  double d;
  EXPECT_EQ(CMath::SplitFloor(-2.0, d), -3);
  EXPECT_EQ(d, 1.0);
}

TEST(QuillanMath, IntegerSquareRootIsWithinOne) {
  EXPECT_EQ(CMath::ISqrt(0), 0u);
  // 64 bits are needed because a * 3 exceeds 32 bits near the end of the sweep.
  for (uint64_t a = 1; a <= 0xFFFFFFFFull; a = a * 3 / 2 + 1) {
    double r = std::sqrt(static_cast<double>(a));
    ASSERT_LE(std::fabs(CMath::ISqrt(static_cast<uint32_t>(a)) - r), 1.0) << a;
  }
  EXPECT_EQ(CMath::ISqrt(65536), 256u);
  // The result may be rounded up past the true root, and squaring 65536 in 32 bits overflows to 0.
  EXPECT_EQ(CMath::ISqrt(0xFFFFFFFFu), 65536u);
}

// These are rough first estimates meant for refinement: an error of 0.03 on 0.25 is 12 percent.
// RecipSeedIn overwrites its argument instead of returning a value.
TEST(QuillanMath, ReciprocalSeeds) {
  float r = CMath::RecipSeed(4.0f, 0x7EF311C7u);
  EXPECT_NEAR(r, 0.25f, 0.03f);
  float s = CMath::RSqrtSeed(4.0f, 0x5F3759DFu);
  EXPECT_NEAR(s, 0.5f, 0.03f);
  double dr = 8.0;
  CMath::RecipSeedIn(dr, 0x7FDE61EEu);
  EXPECT_NEAR(dr, 0.125, 0.02);
  EXPECT_NEAR(CMath::RSqrtSeed(16.0, 0x5FE732F7u), 0.25, 0.02);
}

TEST(QuillanMath, InterpolationShapes) {
  EXPECT_EQ(CMath::Step(0.4f, 0.5f), 0.0f);
  // The edge itself already belongs to the upper side.
  EXPECT_EQ(CMath::Step(0.5f, 0.5f), 1.0f);
  EXPECT_EQ(CMath::Pulse(0.5f, 0.2f, 0.8f), 1.0f);
  EXPECT_EQ(CMath::Pulse(0.9f, 0.2f, 0.8f), 0.0f);
  EXPECT_EQ(CMath::LinearStep(3.0f, 1.0f, 2.0f), 1.0f);
  EXPECT_EQ(CMath::LinearStep(1.5f, 1.0f, 2.0f), 0.5f);
  EXPECT_EQ(CMath::SmoothStep(0.5f, 0.0f, 1.0f), 0.5f);
  EXPECT_EQ(CMath::SmoothStep(1.0f, 0.0f, 1.0f), 1.0f);
  EXPECT_EQ(CMath::SmoothStep(-1.0f, 0.0f, 1.0f), 0.0f);
  EXPECT_FLOAT_EQ(CMath::Power(2.0f, 3.0f), 8.0f);
  EXPECT_FLOAT_EQ(CMath::Root(8.0f, 3.0f), 2.0f);
  EXPECT_FLOAT_EQ(CMath::Bias(0.5f, 0.25f), 0.25f);
  EXPECT_FLOAT_EQ(CMath::Gain(0.5f, 0.5f), 0.5f);
  // Sinc(x) is sin(pi x) / (pi x), so at 0.5 it is 1 / (pi / 2). The two-argument call scales x
  // first: 0.25 * 2 gives the same 0.5.
  EXPECT_NEAR(CMath::Sinc(0.5f), 2.0f / CMath::s_pi, 1e-6);
  EXPECT_NEAR(CMath::Sinc(1.0), 0.0, 1e-15);
  EXPECT_NEAR(CMath::Sinc(0.25f, 2.0f), 2.0f / CMath::s_pi, 1e-6);
}

// Returns 1 only for two distinct real roots. The double root of x^2 + 2x + 1 counts as none, the
// same as a negative discriminant.
TEST(QuillanMath, QuadraticRoots) {
  float r1 = -7, r2 = -7;
  EXPECT_EQ(CMath::SolveQuadratic(1.0f, -3.0f, 2.0f, r1, r2), 1);
  EXPECT_EQ(r1, 1.0f);
  EXPECT_EQ(r2, 2.0f);
  EXPECT_EQ(CMath::SolveQuadratic(1.0f, 2.0f, 1.0f, r1, r2), 0);
  EXPECT_EQ(CMath::SolveQuadratic(1.0f, 0.0f, 1.0f, r1, r2), 0);
  double d1, d2;
  // The smaller root still comes first when the leading coefficient is negative.
  EXPECT_EQ(CMath::SolveQuadratic(-2.0, 2.0, 4.0, d1, d2), 1);
  EXPECT_EQ(d1, -1.0);
  EXPECT_EQ(d2, 2.0);
}

TEST(QuillanMath, RayReachesSphere) {
  const double dir[3] = {1, 0, 0};
  // Names describe where the origin stands along the +x direction. The one at -5 passes 0.5 from
  // the centre and hits, while the one with y = 2 passes outside radius 1.
  const double inside[3] = {0.5, 0, 0}, behind[3] = {-5, 0.5, 0}, ahead[3] = {5, 0, 0}, miss[3] = {-5, 2, 0};
  EXPECT_EQ(CMath::RayReachesSphere(inside, dir, 1.0), 1);
  EXPECT_EQ(CMath::RayReachesSphere(behind, dir, 1.0), 1);   // v is origin - centre: centre ahead
  EXPECT_EQ(CMath::RayReachesSphere(ahead, dir, 1.0), 0);
  EXPECT_EQ(CMath::RayReachesSphere(miss, dir, 1.0), 0);
}

// The curve runs from the second value to the last but one; the outer values only shape the ends.
// t spans the whole curve and is clamped, so -3 behaves as 0.
TEST(QuillanMath, CatmullRom) {
  const float four[4] = {0, 1, 2, 3};
  EXPECT_EQ(CMath::CatmullRom(four, 4, 0.0f), 1.0f);
  EXPECT_EQ(CMath::CatmullRom(four, 4, 1.0f), 2.0f);
  EXPECT_EQ(CMath::CatmullRom(four, 4, -3.0f), 1.0f);
  EXPECT_FLOAT_EQ(CMath::CatmullRom(four, 4, 0.5f), 1.5f);
  // Five values, t = 0.5: segment 1 at u = 0 is the third value.
  const double five[5] = {0, 10, 20, 40, 80};
  EXPECT_EQ(CMath::CatmullRom(five, 5, 0.5), 20.0);
  // The end of the curve is the fourth value, 40, not the final 80.
  EXPECT_EQ(CMath::CatmullRom(five, 5, 1.0), 40.0);
}

TEST(QuillanMathDeathTest, CatmullRomNeedsFourValues) {
  const float three[3] = {0, 1, 2};
  EXPECT_DEATH(CMath::CatmullRom(three, 3, 0.5f), "n >= 4");
}

TEST(QuillanMath, BatchRoutinesEveryCount) {
  // Every count from 0 to 7 is tried, so any leftover elements after whole groups are covered. The
  // arrays hold 8, which leaves at least one element past the count to prove that nothing beyond
  // it is written.
  for (uint32_t count = 0; count <= 7; ++count) {
    double rec[8], sq[8], rs[8], src[8];
    for (uint32_t i = 0; i < 8; ++i)
      src[i] = rec[i] = sq[i] = rs[i] = 0.37 + 3.1 * i * i;
    CMath::BatchReciprocal(rec, count);
    CMath::BatchSqrt(sq, count);
    CMath::BatchRSqrt(rs, count);
    for (uint32_t i = 0; i < 8; ++i) {
      if (i >= count) {
        ASSERT_EQ(rec[i], src[i]);
        ASSERT_EQ(sq[i], src[i]);
        ASSERT_EQ(rs[i], src[i]);
        continue;
      }
      ASSERT_NEAR(rec[i] * src[i], 1.0, 1e-14) << count << " " << i;
      ASSERT_NEAR(sq[i] / std::sqrt(src[i]), 1.0, 1e-14) << count << " " << i;
      ASSERT_NEAR(rs[i] * std::sqrt(src[i]), 1.0, 1e-14) << count << " " << i;
    }
  }
  // Extreme magnitudes side by side: each reciprocal must stay accurate without its neighbours
  // causing overflow or underflow.
  double big[3] = {1e300, 1e-300, 12345.678};
  CMath::BatchReciprocal(big, 3);
  EXPECT_NEAR(big[0] * 1e300, 1.0, 1e-14);
  EXPECT_NEAR(big[1] * 1e-300, 1.0, 1e-14);
}
