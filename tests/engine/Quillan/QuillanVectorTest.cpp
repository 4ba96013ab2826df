/*
 * Checks the small vector types and the rectangle: memory size, arithmetic, tie-breaking and index
 * checks. Most inputs are small whole numbers or powers of two, which floats hold exactly, so
 * plain equality is enough; only the normalized vector needs a float comparison.
 */
#include "Quillan/C2Vector.h"
#include "Quillan/C3Vector.h"
#include "Quillan/C3iVector.h"
#include "Quillan/C4Vector.h"
#include "Quillan/CRect.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace NQuillan;

// Components must be packed with no padding or hidden members, so that an array of vectors is a
// plain run of numbers.
static_assert(sizeof(C2Vector) == 8 && sizeof(C3Vector) == 12 && sizeof(C3iVector) == 12);
static_assert(sizeof(C4Vector) == 16 && sizeof(CRect) == 16);

TEST(QuillanVector, Arithmetic) {
  C3Vector a(1, 2, 3), b(4, -5, 6);
  EXPECT_EQ(a + b, C3Vector(5, -3, 9));
  EXPECT_EQ(a - b, C3Vector(-3, 7, -3));
  EXPECT_EQ(a * 2.0f, C3Vector(2, 4, 6));
  EXPECT_EQ(2.0f * a, C3Vector(2, 4, 6));
  EXPECT_EQ(C3Vector(2, 4, 8) / 2.0f, C3Vector(1, 2, 4));
  C3Vector c = a;
  c += b;
  c -= a;
  EXPECT_EQ(c, b);
  // Scaling by 0.5 and back is exact in binary; a factor such as 0.1 could leave a rounding
  // difference.
  c *= 0.5f;
  c /= 0.5f;
  EXPECT_EQ(c, b);
  EXPECT_NE(a, b);
  EXPECT_EQ(C3Vector(7.0f), C3Vector(7, 7, 7));
  EXPECT_EQ(C3Vector::Dot(a, b), 4 - 10 + 18);
  EXPECT_EQ(C3Vector::Cross(C3Vector(1, 0, 0), C3Vector(0, 1, 0)), C3Vector(0, 0, 1));
  // Works out to (27, 6, -13).
  EXPECT_EQ(C3Vector::Cross(a, b), C3Vector(2 * 6 - 3 * -5, 3 * 4 - 1 * 6, 1 * -5 - 2 * 4));
  EXPECT_EQ(C3Vector::Min(a, b), C3Vector(1, -5, 3));
  EXPECT_EQ(C3Vector::Max(a, b), C3Vector(4, 2, 6));
  C3Vector g(0, 0, 0);
  // Only raises components: x stays 0 although the point has -1, so it maintains an upper corner,
  // not a full box.
  g.GrowToContain(C3Vector(-1, 2, 0.5f));
  EXPECT_EQ(g, C3Vector(0, 2, 0.5f));
  EXPECT_EQ(C3Vector(3, 4, 12).Mag(), 13.0f);
  EXPECT_EQ(C3Vector(3, 4, 12).SquaredMag(), 169.0f);
  a[1] = 9.0f;
  EXPECT_EQ(a.y, 9.0f);
  // The const reference selects the read-only index operator.
  const C3Vector& ca = a;
  EXPECT_EQ(ca[2], 3.0f);
}

TEST(QuillanVector, Normalize) {
  C3Vector v(0, 3, 4);
  v.Normalize();
  EXPECT_FLOAT_EQ(v.y, 0.6f);
  EXPECT_FLOAT_EQ(v.z, 0.8f);
  // Documented: the zero vector becomes non-finite; callers test the length first.
  C3Vector z(0, 0, 0);
  z.Normalize();
  // isfinite rejects both NaN and infinity, so the test does not settle which one results.
  EXPECT_FALSE(std::isfinite(z.x));
  EXPECT_FALSE(std::isfinite(z.y));
  EXPECT_FALSE(std::isfinite(z.z));
}

TEST(QuillanVector, MagnitudeIndexTies) {
  // Signs are ignored, so -5 beats 2. When magnitudes tie, the later index wins for the largest,
  // while index 1 wins in each row tied for the smallest.
  struct { C3Vector v; uint32_t largest, smallest; } rows[] = {
      {{1, -1, 0}, 1, 2}, {{1, 1, 1}, 2, 1}, {{0, 0, 0}, 2, 1}, {{1, 1, 2}, 2, 1},
      {{2, 1, 1}, 0, 1}, {{2, 2, 1}, 1, 2}, {{-5, 1, 2}, 0, 1}, {{0, -3, 1}, 1, 0}};
  for (const auto& r : rows) {
    EXPECT_EQ(r.v.LargestMagnitudeIndex(), r.largest) << r.v.x << "," << r.v.y << "," << r.v.z;
    EXPECT_EQ(r.v.MajorAxis(), r.largest) << r.v.x << "," << r.v.y << "," << r.v.z;
    EXPECT_EQ(r.v.SmallestMagnitudeIndex(), r.smallest) << r.v.x << "," << r.v.y << "," << r.v.z;
  }
}

TEST(QuillanVectorDeathTest, ComponentIndexChecked) {
  C3Vector v(1, 2, 3);
  EXPECT_DEATH(v[3] = 0.0f, "sub < eComponents");
  const C3Vector& c = v;
  EXPECT_DEATH((void)c[7], "sub < eComponents");
}

TEST(QuillanVector, OtherVectorTypes) {
  // Holds only if every component does: (1, -1, 5) fails on y alone. A false result therefore does
  // not mean the vector is smaller throughout.
  EXPECT_TRUE(C3iVector(0, 0, 0) >= C3iVector(0, 0, 0));
  EXPECT_FALSE(C3iVector(1, -1, 5) >= C3iVector(0, 0, 0));
  EXPECT_TRUE(C3iVector(1, 2, 3) >= C3iVector(1, 2, 3));
  EXPECT_EQ(C3iVector(1, 2, 3) + C3iVector(1, 1, 1), C3iVector(2, 3, 4));
  EXPECT_EQ(C2Vector(3, 4).SquaredMag(), 25.0f);
  EXPECT_EQ(C2Vector(1, 2) + C2Vector(3, 4), C2Vector(4, 6));
  EXPECT_EQ(C4Vector(1, 2, 3, 4) * 2.0f, C4Vector(2, 4, 6, 8));
  EXPECT_EQ(C4Vector::Dot(C4Vector(1, 2, 3, 4), C4Vector(1, 1, 1, 1)), 10.0f);
  // The arguments go in the order t, l, b, r; four different values expose any swap.
  CRect r(10, 1, 2, 20);
  EXPECT_EQ(r.t, 10.0f);
  EXPECT_EQ(r.l, 1.0f);
  EXPECT_EQ(r.b, 2.0f);
  EXPECT_EQ(r.r, 20.0f);
}
