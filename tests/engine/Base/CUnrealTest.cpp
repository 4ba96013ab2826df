/*
 * Tests a 32-bit float type that exposes its value as raw bits. Results that must be exact are
 * compared by bits, while the approximated functions are measured against the double versions from
 * libm with fixed tolerances. F and V convert between host floats and the type, so most cases can
 * be written as ordinary numbers. One test sends the bits through CDataStore, and the last sweeps
 * every exponent field to exercise edge inputs without checking single results.
 */
#include "Base/CUnreal.h"

#include "Base/CDataStore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using U = CUnreal;

U     F(float f)       { return U::FromFloat(f); }
float V(U u)           { return u.ToFloat(); }

// The result is built from a C string, so ToString has to terminate the buffer. 64 bytes are
// enough for the cases below.
std::string Text(U v, int width, int decimals) {
  char buf[64];
  U::ToString(v, buf, sizeof buf, width, decimals);
  return buf;
}

}  // namespace

TEST(CUnreal, ArithmeticIsBitExact) {
  // Bits are compared, not floats, so a negative zero or a difference in the last place counts as
  // a failure.
  EXPECT_EQ(U::Multiply(F(1.5f), F(1.5f)).bits, F(2.25f).bits);
  EXPECT_EQ(U::Multiply(F(3), F(0)).bits, 0u);
  EXPECT_EQ(U::Multiply(F(-3), F(0.5f)).bits, F(-1.5f).bits);
  EXPECT_EQ(U::Add(F(1), F(-1)).bits, 0u);
  // At 2^30 neighbouring floats are 128 apart, so adding 1 must leave the larger operand
  // unchanged.
  EXPECT_EQ(U::Add(F(1073741824.0f), F(1)).bits, F(1073741824.0f).bits);
  EXPECT_EQ(U::Add(F(1.5f), F(2.25f)).bits, F(3.75f).bits);
  EXPECT_EQ(U::Subtract(F(1), F(2.5f)).bits, F(-1.5f).bits);
  EXPECT_EQ(U::Add(F(0), F(-7)).bits, F(-7).bits);
  const float values[] = {1, 3, 7, 0.1f, 123.456f, -2.5f, 1e-30f, 3e30f};
  // A value divided by itself must give exactly 1, also for inexact decimals such as 0.1 and for
  // very small and large values.
  for (float v : values)
    EXPECT_EQ(U::Divide(F(v), F(v)).bits, F(1).bits) << v;
  EXPECT_EQ(U::Divide(F(1), F(4)).bits, F(0.25f).bits);
  EXPECT_EQ(U::Reciprocal(F(1)).bits, F(1).bits);
  EXPECT_EQ(U::Reciprocal(F(-2)).bits, F(-0.5f).bits);
}

TEST(CUnreal, RoundingFamily) {
  struct Case {
    float a, floor, ceil, trunc, round, frac;
  };
  // Round takes halves upwards, not away from zero: 2.5 gives 3 but -2.5 gives -2 and -0.5 gives
  // 0. Frac is what Trunc removes and so keeps the sign. From 2^24 on a float has no fraction
  // bits, so the last row comes back unchanged.
  const Case cases[] = {
    {-0.5f,  -1, 0, 0, 0, -0.5f},
    {0.25f,   0, 1, 0, 0, 0.25f},
    {0,       0, 0, 0, 0, 0},
    {-2.75f, -3, -2, -2, -3, -0.75f},
    {2.5f,    2, 3, 2, 3, 0.5f},
    {-2.5f,  -3, -2, -2, -2, -0.5f},
    {7,       7, 7, 7, 7, 0},
    {1.5f,    1, 2, 1, 2, 0.5f},
    {16777216.0f, 16777216.0f, 16777216.0f, 16777216.0f, 16777216.0f, 0},
  };
  for (const Case& c : cases) {
    // These compare as floats, where -0 equals 0; only the Ceil check after the loop demands a
    // zero with all bits clear.
    EXPECT_EQ(V(U::Floor(F(c.a))), c.floor) << c.a;
    EXPECT_EQ(V(U::Ceil(F(c.a))), c.ceil) << c.a;
    EXPECT_EQ(V(U::Trunc(F(c.a))), c.trunc) << c.a;
    EXPECT_EQ(V(U::Round(F(c.a))), c.round) << c.a;
    EXPECT_EQ(V(U::Frac(F(c.a))), c.frac) << c.a;
  }
  EXPECT_EQ(U::Ceil(F(0)).bits, 0u);
  EXPECT_EQ(V(U::Fmod(F(7.5f), F(2))), 1.5f);
  // The result takes the sign of the dividend: -7.5 divided by 2 truncates to -3, and -7.5 + 6 is
  // -1.5.
  EXPECT_EQ(V(U::Fmod(F(-7.5f), F(2))), -1.5f);
  EXPECT_EQ(V(U::IntPow(F(3), 5)), 243.0f);
  EXPECT_EQ(V(U::IntPow(F(2), 0)), 1.0f);
}

TEST(CUnreal, IntegerConversions) {
  // 2^24 + 1 needs 25 significant bits and a float has 24, so the lowest one is lost.
  EXPECT_EQ(V(U::FromInt(16777217)), 16777216.0f);
  EXPECT_EQ(V(U::FromInt(-5)), -5.0f);
  EXPECT_EQ(U::FromInt(0).bits, 0u);
  // The magnitude 2^31 does not fit a positive int32_t, so the conversion cannot simply negate its
  // input.
  EXPECT_EQ(V(U::FromInt(INT32_MIN)), -2147483648.0f);
  EXPECT_EQ(U::ToInt(F(-3.9f)), -3);
  EXPECT_EQ(U::ToInt(F(0.99f)), 0);
  EXPECT_EQ(U::ToInt(F(123456.7f)), 123456);
  // Values outside the int range are held at its limits. -2147483648.0 is itself in range and
  // converts exactly.
  EXPECT_EQ(U::ToInt(F(3e9f)), INT32_MAX);
  EXPECT_EQ(U::ToInt(F(-3e9f)), INT32_MIN);
  EXPECT_EQ(U::ToInt(F(-2147483648.0f)), INT32_MIN);
}

TEST(CUnreal, ToString) {
  struct Case {
    float       v;
    int         width, decimals;
    const char* text;
  };
  // With -1 decimals the text has at least one and here at most six decimals, without further
  // trailing zeros. Width counts digits and blanks but neither sign nor point: 8 with 2 decimals
  // gives five blanks, one digit and two decimals, with the sign before the blanks. Rounding can
  // carry into the integer part, as 0.9999999 shows, and the largest finite float already prints
  // as inf.
  const Case cases[] = {
    {3,            1, -1, "3.0"},
    {2.5f,         1, -1, "2.5"},
    {-0.25f,       1, -1, "-0.25"},
    {1.0f / 3,     1, -1, "0.333333"},
    {1000000.5f,   1, -1, "1000000.5"},
    {2.5f,         8,  2, "     2.50"},
    {-7.125f,      8,  2, "-     7.13"},
    {0.9999999f,   1,  2, "1.00"},
    {3.4028235e38f, 1, -1, "inf"},
    {-3.4028235e38f, 1, -1, "-inf"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Text(F(c.v), c.width, c.decimals), c.text) << c.v;
  EXPECT_EQ(Text(U::FromBits(0x7FC00000), 1, -1), "inf");     // does not compare
  char small[4];
  // The output is cut to three characters plus the NUL, and the return value counts what was
  // written, not the length of the full text.
  EXPECT_EQ(U::ToString(F(1234.5f), small, sizeof small, 1, -1), 3u);
  EXPECT_STREQ(small, "123");
}

TEST(CUnreal, FromString) {
  struct Case {
    const char* text;
    uint32_t    bits;
  };
  // Parsing stops at the first character that does not fit: a leading blank gives 0, an exponent
  // is ignored, and a second point ends the number. The fraction is not always correctly rounded:
  // "1.5" comes out one unit above the exact 0x3FC00000, and the table pins that.
  const Case cases[] = {
    {"12.50",         F(12.5f).bits},
    {"1.5",           0x3FC00001},
    {" 1",            0},
    {"3;4",           F(3).bits},
    {"1e5",           F(1).bits},
    {"-2",            F(-2).bits},
    {"+8",            F(8).bits},
    {"0.5",           F(0.5f).bits},
    {"7.",            F(7).bits},
    {"1.2.3",         U::FromString("1.2").bits},
    {"",              0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(U::FromString(c.text).bits, c.bits) << c.text;
  // Nine significant digits, then a factor of 10 for each further digit before the point.
  EXPECT_EQ(U::FromString("1234567890123").bits,
            U::Multiply(U::FromInt(123456789), U::IntPow(U::FromInt(10), 4)).bits);
  // The extra unit in the last place is too small to show when printed.
  EXPECT_EQ(Text(U::FromString("1.5"), 1, -1), "1.5");
  EXPECT_NEAR(V(U::FromString("0.05")), 0.05f, 1e-8f);
  // Far below the smallest 32-bit float, so the result must be a clean zero.
  EXPECT_EQ(U::FromString("0.0000000000000000000000000000000000000000000000000000001").bits, 0u);
}

TEST(CUnreal, NamedConstants) {
  // Values that a float holds exactly, such as 12865 or 0.625, are compared for equality; 1.01 and
  // pi need a tolerance.
  EXPECT_EQ(V(u_12865), 12865.0f);
  EXPECT_EQ(V(u_n2), -2.0f);
  EXPECT_NEAR(V(u_1_01), 1.01f, 1e-6f);
  EXPECT_NEAR(V(u_n1_01), -1.01f, 1e-6f);
  EXPECT_EQ(u_max.bits, 0x7F7FFFFFu);
  EXPECT_EQ(u_sqrt2.bits, 0x3FB504F3u);
  EXPECT_NEAR(V(u_pi), 3.14159265f, 1e-7f);
  EXPECT_EQ(V(u_0_625), 0.625f);
}

TEST(CUnreal, StreamsAs32RawBits) {
  CDataStore s;
  // The lowest bit is set, so any conversion on the way that rounds or goes through text would
  // show.
  U::FromBits(0x3FC00001).Put(s);
  s.Finalize();
  EXPECT_EQ(s.Size(), 4u);
  U back{0};
  back.Get(s);
  EXPECT_EQ(back.bits, 0x3FC00001u);
}

TEST(CUnreal, FunctionsFollowLibmOnAGrid) {
  // Stated tolerances: absolute for the bounded functions, relative for Sqrt and Exp.
  double worstSin = 0, worstCos = 0, worstSqrt = 0, worstLog = 0, worstExp = 0, worstAtan2 = 0;
  // Covers about two full turns in each direction for sine and cosine (400 * 0.0314159 is about 4
  // pi), and exponents from -10 to 10.
  for (int i = -400; i <= 400; ++i) {
    float a = i * 0.0314159f;
    worstSin = std::max(worstSin, std::fabs(V(U::Sin(F(a))) - std::sin((double)a)));
    worstCos = std::max(worstCos, std::fabs(V(U::Cos(F(a))) - std::cos((double)a)));
    float e = i * 0.025f;
    // Measured as a ratio, because the results run from about 0.00005 to 22026 and one absolute
    // limit could not suit both ends.
    worstExp = std::max(worstExp, std::fabs(V(U::Exp(F(e))) / std::exp((double)e) - 1));
  }
  for (int i = 1; i <= 2000; ++i) {
    float a = i * 0.37f + 1e-3f;
    worstSqrt = std::max(worstSqrt, std::fabs(V(U::Sqrt(F(a))) / std::sqrt((double)a) - 1));
    worstLog  = std::max(worstLog, std::fabs(V(U::Log(F(a))) - std::log((double)a)));
  }
  for (int y = -10; y <= 10; ++y)
    for (int x = -10; x <= 10; ++x) {
      float fy = y * 0.7f, fx = x * 0.6f;
      // The vertical axis, including the origin, is left out, so the tolerance below says nothing
      // about it.
      if (!x)
        continue;
      worstAtan2 = std::max(worstAtan2, std::fabs(V(U::Atan2(F(fy), F(fx))) - std::atan2((double)fy, (double)fx)));
    }
  // One step is about 6e-6 radians, so the limit allows roughly three steps.
  EXPECT_LT(worstSin, 2e-5);     // 2^18 steps per quarter turn
  EXPECT_LT(worstCos, 2e-5);
  // One part in 2^16 is about 1.5e-5, so the limit allows about two.
  EXPECT_LT(worstSqrt, 3e-5);    // a 16-bit root
  EXPECT_LT(worstLog, 1e-4);
  EXPECT_LT(worstExp, 2e-5);
  EXPECT_LT(worstAtan2, 1e-5);
  printf("worst: sin %.3g cos %.3g sqrt %.3g log %.3g exp %.3g atan2 %.3g\n", worstSin, worstCos,
         worstSqrt, worstLog, worstExp, worstAtan2);

  double worstAcos = 0, worstAsin = 0;
  for (int i = -1000; i <= 1000; ++i) {
    float a = i / 1000.0f;
    worstAcos = std::max(worstAcos, std::fabs(V(U::Acos(F(a))) - std::acos((double)a)));
    worstAsin = std::max(worstAsin, std::fabs(V(U::Asin(F(a))) - std::asin((double)a)));
  }
  double worstEdge = 0;      // within 0x18000 units of 1.0, the second table
  // Floats just below 1.0 are 2^-24 apart, so 0x18000 of them reach down to about 0.9941. Each is
  // tried with both signs.
  for (uint32_t n = 0; n <= 0x18000; ++n) {
    float a = U::FromBits(0x3F800000 - n).ToFloat();
    worstEdge = std::max(worstEdge, std::fabs(V(U::Acos(F(a))) - std::acos((double)a)));
    worstEdge = std::max(worstEdge, std::fabs(V(U::Acos(F(-a))) - std::acos((double)-a)));
  }
  printf("worst: acos %.3g asin %.3g edge %.3g\n", worstAcos, worstAsin, worstEdge);
  EXPECT_LT(worstEdge, 6e-5);    // eight entries per octave of n
  EXPECT_LT(worstAcos, 1e-4);    // the first table's step near 0.994
  EXPECT_LT(worstAsin, 1e-4);
  // Inputs above 1 are treated as 1, and the square root of a negative number is 0, so neither
  // yields a NaN.
  EXPECT_EQ(U::Acos(F(1.02f)).bits, U::Acos(F(1)).bits);
  EXPECT_EQ(U::Acos(F(1)).bits, 0u);
  EXPECT_EQ(V(U::Sqrt(F(4))), 2.0f);
  EXPECT_EQ(V(U::Sqrt(F(1))), 1.0f);
  EXPECT_EQ(U::Sqrt(F(-4)).bits, 0u);
  EXPECT_EQ(V(U::Pow(F(2), F(10))), 1024.0f);
  EXPECT_NEAR(V(U::Pow(F(2), F(0.5f))), 1.41421356f, 1e-4f);
  EXPECT_NEAR(V(U::Tan(F(0.5f))), std::tan(0.5), 1e-5);
}

// Every exponent field through every operation: shifts and conversions stay defined (UBSan).
TEST(CUnreal, EveryExponentFieldIsSafe) {
  // No fraction bits, the lowest, the highest, all of them, and a mixed pattern.
  const uint32_t fractions[] = {0, 1, 0x400000, 0x7FFFFF, 0x123456};
  const U others[] = {F(0), F(1), F(-2.5f), F(3e38f), F(1e-37f), U::FromBits(0x7F800000), U::FromBits(0xFFFFFFFF)};
  // Collects every result so the calls cannot be dropped as unused. The unsigned sum may wrap; its
  // value has no meaning.
  uint32_t sink = 0;
  char     buf[64];
  for (uint32_t e = 0; e < 256; ++e)
    for (uint32_t f : fractions)
      for (uint32_t sign = 0; sign < 2; ++sign) {
        // Builds the number from sign, 8-bit exponent and 23-bit fraction: 256 * 5 * 2 gives 2560
        // inputs, including infinities and NaNs.
        U a = U::FromBits((sign << 31) | (e << 23) | f);
        for (U b : others) {
          sink += U::Multiply(a, b).bits + U::Add(a, b).bits + U::Subtract(b, a).bits;
          sink += U::Pow(a, b).bits + U::Atan2(a, b).bits + U::Atan2(b, a).bits;
          // Divide and Fmod are called only with a divisor whose exponent field is not zero, which
          // leaves out zero and denormals. The same holds for Reciprocal below, and RSqrt also
          // gets no negative input.
          if (b.bits & 0x7F800000)
            sink += U::Divide(a, b).bits + U::Fmod(a, b).bits;
        }
        if (e)
          sink += U::Reciprocal(a).bits + U::Divide(U::FromInt(1), a).bits;
        if (e && !sign)
          sink += U::RSqrt(a).bits;
        sink += U::Floor(a).bits + U::Ceil(a).bits + U::Trunc(a).bits + U::Round(a).bits;
        sink += U::Frac(a).bits + U::IntPow(a, 7).bits + (uint32_t)U::ToInt(a);
        sink += U::Sqrt(a).bits + U::Exp(a).bits + U::Log(a).bits;
        sink += U::Sin(a).bits + U::Cos(a).bits + U::Tan(a).bits;
        sink += U::Asin(a).bits + U::Acos(a).bits + U::Atan(a).bits;
        sink += (uint32_t)U::ToString(a, buf, sizeof buf, 1, -1);
        sink += (uint32_t)U::ToString(a, buf, sizeof buf, 30, 12);
      }
  EXPECT_NE(sink, 0u);
}
