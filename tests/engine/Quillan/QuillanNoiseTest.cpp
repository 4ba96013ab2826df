#include "Quillan/QuillanNoise.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

using namespace NQuillan;

namespace {

double Smooth(double g) { return 3 * g * g - 2 * g * g * g; }

}  // namespace

TEST(QuillanNoise, LatticeHashIsPureAndOrdered) {
  // Worked independently from the table: a table edit or a fold change shows here.
  EXPECT_EQ(LatticeHash(0u), 0x0AF1A59Du);
  EXPECT_EQ(LatticeHash(1u), 0x522EF8BAu);
  EXPECT_EQ(LatticeHash(0xFFFFFFFFu), 0x2F2FF348u);
  EXPECT_EQ(LatticeHash(3u, 7u), 0xC80B71B0u);
  EXPECT_EQ(LatticeHash(1u, 2u, 3u), 0x039E6DA9u);

  int differ = 0;
  std::set<uint32_t> seen;
  for (uint32_t x = 0; x < 32; ++x)
    for (uint32_t y = 0; y < 32; ++y) {
      ASSERT_EQ(LatticeHash(x, y), LatticeHash(x, y));
      differ += x != y && LatticeHash(x, y) != LatticeHash(y, x);
      seen.insert(LatticeHash(x, y));
    }
  EXPECT_GT(differ, 32 * 31 - 8);
  EXPECT_GT(seen.size(), 1000u);
  EXPECT_EQ(LatticeHash(1u, 2u, 3u, 4u), LatticeHash(1u, 2u, 3u ^ ((LatticeHash(4u) << 4) | (LatticeHash(4u) >> 28))));
  EXPECT_NE(LatticeHash(1u, 2u, 3u, 4u), LatticeHash(1u, 2u, 4u, 3u));
}

TEST(QuillanNoise, CornerOrders) {
  uint32_t v[8] = {};
  LatticeCorners(5u, v);
  EXPECT_EQ(v[0], LatticeHash(5u));
  EXPECT_EQ(v[1], LatticeHash(6u));

  uint32_t four[5] = {0, 0, 0, 0, 0xDEADBEEF};
  LatticeCorners(5u, 9u, four);
  EXPECT_EQ(four[0], LatticeHash(5u, 9u));
  EXPECT_EQ(four[1], LatticeHash(6u, 9u));
  EXPECT_EQ(four[2], LatticeHash(5u, 10u));
  EXPECT_EQ(four[3], LatticeHash(6u, 10u));
  EXPECT_EQ(four[4], 0xDEADBEEFu);   // exactly four written

  LatticeCorners(1u, 2u, 0xFFFFFFFFu, v);   // k + 1 wraps
  for (uint32_t c = 0; c < 8; ++c)
    EXPECT_EQ(v[c], LatticeHash(1u + (c & 1), 2u + ((c >> 1) & 1), 0xFFFFFFFFu + (c >> 2))) << c;
}

TEST(QuillanNoise, NeighbourhoodOrders) {
  uint32_t n[28];
  n[27] = 0xDEADBEEF;
  LatticeNeighbours(10u, 20u, 30u, n);
  int at = 0;
  for (uint32_t z = 29; z <= 31; ++z)
    for (uint32_t y = 19; y <= 21; ++y)
      for (uint32_t x = 9; x <= 11; ++x)
        EXPECT_EQ(n[at++], LatticeHash(x, y, z)) << at;
  EXPECT_EQ(n[27], 0xDEADBEEFu);

  LatticeNeighbours(0u, 0u, n);   // i - 1 wraps to 0xFFFFFFFF
  EXPECT_EQ(n[0], LatticeHash(0xFFFFFFFFu, 0xFFFFFFFFu));
  EXPECT_EQ(n[1], LatticeHash(0u, 0xFFFFFFFFu));
  EXPECT_EQ(n[3], LatticeHash(0xFFFFFFFFu, 0u));
  EXPECT_EQ(n[8], LatticeHash(1u, 1u));
  LatticeNeighbours(7u, n);
  EXPECT_EQ(n[0], LatticeHash(6u));
  EXPECT_EQ(n[2], LatticeHash(8u));
}

TEST(QuillanNoiseDeathTest, CornerRoutinesNeedAnArray) {
  EXPECT_DEATH(LatticeCorners(1u, 2u, nullptr), "vtx != 0");
  EXPECT_DEATH(LatticeNeighbours(1u, 2u, 3u, nullptr), "vtx != 0");
}

TEST(QuillanNoise, CornerData) {
  EXPECT_EQ(LatticeValue(0u), 0.0f);
  EXPECT_EQ(LatticeValue(0xFFFFFFFFu), 2047.0f / 2048);
  EXPECT_EQ(LatticeSlope(0u, 0), -1.0f);
  EXPECT_EQ(LatticeSlope(0x7Fu, 0), 127.0f / 64 - 1);
  EXPECT_EQ(LatticeSlope(0x7Fu << 7, 1), 127.0f / 64 - 1);
  EXPECT_EQ(LatticeSlope(0x40u << 14, 2), 0.0f);
  EXPECT_FLOAT_EQ(s_latticeSlopes[0], -1.0f);
  EXPECT_FLOAT_EQ(s_latticeSlopes[1], -0.8666667f);
  EXPECT_FLOAT_EQ(s_latticeSlopes[15], 1.0f);
}

TEST(QuillanNoise, IntegerPointsGiveTheShapedCornerValue) {
  for (int i = -3; i <= 3; ++i) {
    uint32_t u = static_cast<uint32_t>(i);
    double v1 = LatticeValue(LatticeHash(u));
    EXPECT_DOUBLE_EQ(Noise1(i), Smooth(v1)) << i;
    double v2 = LatticeValue(LatticeHash(u, u + 5));
    EXPECT_DOUBLE_EQ(Noise2(i, i + 5), 1.171875 * v2 * v2 - 0.48828125 * v2 * v2 * v2);
    double v3 = LatticeValue(LatticeHash(u, 2u, u * 3));
    EXPECT_DOUBLE_EQ(Noise3(i, 2, 3 * i), Smooth(v3));
    C3Vector slope;
    uint32_t h = LatticeHash(u, 2u, u * 3);
    EXPECT_DOUBLE_EQ(Noise3(i, 2, 3 * i, slope), Smooth(0.625 * s_latticeSlopes[h & 15] + 0.1875));
    // At a corner the blend's slope is the corner's own.
    EXPECT_FLOAT_EQ(slope.x, s_latticeSlopes[(h >> 4) & 15]);
    EXPECT_FLOAT_EQ(slope.y, s_latticeSlopes[(h >> 8) & 15]);
    EXPECT_FLOAT_EQ(slope.z, s_latticeSlopes[(h >> 12) & 15]);
  }
}

TEST(QuillanNoise, ContinuousOverAFineGrid) {
  const double step = 1.0 / 64;
  double prev1 = Noise1(-2.0);
  for (double x = -2.0 + step; x <= 2.0; x += step) {
    double n = Noise1(x);
    ASSERT_LT(std::fabs(n - prev1), 0.1) << x;
    prev1 = n;
  }
  for (double y = -1.0; y <= 1.0; y += 0.25) {
    double p2 = Noise2(-1.0, y), p3 = Noise3(-1.0, y, 0.5 * y);
    for (double x = -1.0 + step; x <= 1.0; x += step) {
      double n2 = Noise2(x, y), n3 = Noise3(x, y, 0.5 * y);
      ASSERT_LT(std::fabs(n2 - p2), 0.1) << x << "," << y;
      ASSERT_LT(std::fabs(n3 - p3), 0.1) << x << "," << y;
      p2 = n2;
      p3 = n3;
    }
  }
  // Across a cell border the two sides agree.
  for (double y : {0.3, 1.7, -2.2}) {
    const double e = 1e-9;
    EXPECT_NEAR(Noise2(1.0 - e, y), Noise2(1.0, y), 1e-6);
    EXPECT_NEAR(Noise3(y, 1.0 - e, 0.4), Noise3(y, 1.0, 0.4), 1e-6);
    C3Vector a, b;
    EXPECT_NEAR(Noise3(0.4, y, 2.0 - e, a), Noise3(0.4, y, 2.0, b), 1e-6);
  }
}

TEST(QuillanNoise, SlopeIsTheBlendDerivative) {
  // The value is a shape of the blend, so its gradient is the slope times one common factor.
  const double h = 1e-6;
  for (double x : {0.1, 0.5, 2.75, -1.3, 7.9}) {
    C3Vector slope, s;
    double y = 0.6 * x + 0.2, z = 1.1 - x;
    double v = Noise3(x, y, z, slope);
    double g[3] = {(Noise3(x + h, y, z, s) - v) / h, (Noise3(x, y + h, z, s) - v) / h,
                   (Noise3(x, y, z + h, s) - v) / h};
    // Parallel: the cross product vanishes against the product of the lengths.
    C3Vector grad(static_cast<float>(g[0]), static_cast<float>(g[1]), static_cast<float>(g[2]));
    ASSERT_GT(slope.Mag(), 0.01f);
    EXPECT_LT(C3Vector::Cross(grad, slope).Mag(), 1e-3f * (grad.Mag() * slope.Mag() + 1e-3f)) << x;
  }
}

TEST(QuillanNoise, FractalSumsFiveOctaves) {
  C3Vector slope, s;
  double x = 0.37, y = -1.21, z = 4.5;
  double value = FractalNoise3(x, y, z, slope);
  double sum = 0;
  C3Vector total;
  for (int o = 0; o < 5; ++o) {
    double f = std::ldexp(1.0, o);
    sum += Noise3(x * f, y * f, z * f, s) / f;
    total += s;
  }
  EXPECT_DOUBLE_EQ(value, sum * 0.516129);
  EXPECT_EQ(slope, total);
}
