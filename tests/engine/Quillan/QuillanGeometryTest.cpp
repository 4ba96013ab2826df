/*
 * Tests the geometry types: facets with their planes, bounding boxes built from points or indexed
 * tables, segment against box, and boxes moved by the three matrix forms. Fixed cases cover the
 * borders, and a random test compares IntersectSegment with SlabHits, an independent check in
 * double precision. Invalid pointers, indices and tables are expected to end the process, so they
 * are tested as deaths.
 */
#include "Quillan/C33Matrix.h"
#include "Quillan/C34Matrix.h"
#include "Quillan/C44Matrix.h"
#include "Quillan/C4Plane.h"
#include "Quillan/CRandom.h"
#include "Quillan/CAaBox.h"
#include "Quillan/CFacet.h"

#include "YMem.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace NQuillan;

// Four floats for the plane, then three vertices of 12 bytes: 16 + 36 = 52. Padding or an extra
// member breaks this.
static_assert(sizeof(C4Plane) == 16 && sizeof(CFacet) == 52);

TEST(QuillanGeometry, FacetWindingFixesTheNormal) {
  CFacet f;
  // The normal is the cross product of the edges leaving the first vertex: (1, 0, 0) x (0, 1, 0)
  // is (0, 0, 1). Swapping the last two vertices turns it round.
  f.Set(C3Vector(0, 0, 0), C3Vector(1, 0, 0), C3Vector(0, 1, 0));
  EXPECT_EQ(f.plane.normal, C3Vector(0, 0, 1));
  EXPECT_EQ(f.plane.d, 0.0f);
  EXPECT_EQ(f.vertex[1], C3Vector(1, 0, 0));
  f.Set(C3Vector(0, 0, 0), C3Vector(0, 1, 0), C3Vector(1, 0, 0));
  EXPECT_EQ(f.plane.normal, C3Vector(0, 0, -1));

  // A tilted triangle off the origin: unit normal, every vertex on the plane.
  f.Set(C3Vector(1, 2, 3), C3Vector(4, 2, 5), C3Vector(1, 6, 7));
  EXPECT_NEAR(f.plane.normal.Mag(), 1.0f, 1e-6);
  for (const C3Vector& v : f.vertex)
    EXPECT_NEAR(f.plane.Distance(v), 0.0f, 1e-5);
}

TEST(QuillanGeometry, FacetInit) {
  CFacet f(5.0f);
  for (const C3Vector& v : f.vertex)
    EXPECT_EQ(v, C3Vector(5, 5, 5));
  EXPECT_EQ(f.plane.normal, C3Vector(0, 0, 1));
  // Distance is the normal's dot product with the point, plus d. For z = 5 that is 5 - 5 = 0,
  // whatever x and y are.
  EXPECT_EQ(f.plane.d, -5.0f);
  EXPECT_EQ(f.plane.Distance(C3Vector(9, -9, 5)), 0.0f);
  // Degenerate triangles are the caller's to avoid.
  f.Set(C3Vector(1, 1, 1), C3Vector(1, 1, 1), C3Vector(2, 2, 2));
  EXPECT_FALSE(std::isfinite(f.plane.normal.x));
}

TEST(QuillanGeometry, BoxOfPoints) {
  const C3Vector pts[] = {{1, -2, 3}, {-4, 5, 0}, {2, 2, 9}};
  CAaBox one(pts, 1);
  EXPECT_EQ(one.min, pts[0]);
  EXPECT_EQ(one.max, pts[0]);
  // No points give a box at the origin, which a caller cannot tell from the box of one point at
  // the origin.
  CAaBox none(pts, 0);
  EXPECT_EQ(none.min, C3Vector(0, 0, 0));
  EXPECT_EQ(none.max, C3Vector(0, 0, 0));
  // Each axis is taken on its own, so the corners need not be any of the points: min takes x from
  // the second point and y from the first.
  CAaBox all(pts, 3);
  EXPECT_EQ(all.min, C3Vector(-4, -2, 0));
  EXPECT_EQ(all.max, C3Vector(2, 5, 9));
  EXPECT_EQ(CAaBox(2.0f).max, C3Vector(2, 2, 2));
}

TEST(QuillanGeometry, BoxOfIndexedVectors) {
  CDynTable<C3Vector> vects(4, 4);
  ASSERT_TRUE(vects.Add(1, C3Vector(0, 0, 0)));
  ASSERT_TRUE(vects.Add(1, C3Vector(9, 9, 9)));
  ASSERT_TRUE(vects.Add(1, C3Vector(1, -1, 4)));
  CDynTable<uint32_t> index(4, 4);
  // Only vectors 2 and 0 are named. The (9, 9, 9) at position 1 must not widen the box.
  ASSERT_TRUE(index.Add(1, 2u));
  ASSERT_TRUE(index.Add(1, 0u));
  CAaBox box(index, vects);
  EXPECT_EQ(box.min, C3Vector(0, -1, 0));
  EXPECT_EQ(box.max, C3Vector(1, 0, 4));

  CDynTable<uint32_t> empty(4, 4);
  CAaBox zero(empty, vects);
  EXPECT_EQ(zero, CAaBox(0.0f));
}

TEST(QuillanGeometryDeathTest, BoxChecks) {
  EXPECT_DEATH(CAaBox(static_cast<const C3Vector*>(nullptr), 3), "vectors != 0");
  CDynTable<C3Vector> vects(4, 4);
  ASSERT_TRUE(vects.Add(1, C3Vector(1, 1, 1)));
  CDynTable<uint32_t> index(4, 4);
  ASSERT_TRUE(index.Add(1, 5u));
  EXPECT_DEATH(CAaBox(index, vects), "IsValid\\(\\) && i < iused");
  // A table whose block was handed away is not valid.
  void*  block;
  size_t bytes;
  // Detach hands the block to the caller, who must free it. The table object still exists but no
  // longer passes its own validity check.
  vects.Detach(&block, &bytes);
  YMemFree(block, __FILE__, __LINE__, 0);
  EXPECT_DEATH(CAaBox(index, vects), "index.IsValid\\(\\) && vects.IsValid\\(\\)");
}

TEST(QuillanGeometry, BoxSegmentSlabTest) {
  const CAaBox box(C3Vector(0, 0, 0), C3Vector(1, 1, 1));
  struct Row {
    C3Vector a, b;
    bool     hit;
  } rows[] = {
      {{-1, 0.5f, 0.5f}, {2, 0.5f, 0.5f}, true},            // through
      {{0.5f, 0.5f, 0.5f}, {0.6f, 0.6f, 0.6f}, true},       // wholly inside
      {{-1, 0.5f, 0.5f}, {-0.5f, 0.5f, 0.5f}, false},       // stops short
      {{-1, 2, 0.5f}, {2, 2, 0.5f}, false},                  // parallel, outside the y slab
      {{-1, 1.000005f, 0.5f}, {2, 1.000005f, 0.5f}, false},  // parallel, wholly above: no tolerance
      {{-1, -1, 0.5f}, {2, 2, 0.5f}, true},                  // diagonal across
      {{-0.2f, 0.5f, 0.5f}, {0.5f, 1.5f, 0.5f}, true},       // enters through x, leaves through y
      {{-1, 1.5f, 0.5f}, {0.5f, 3, 0.5f}, false},            // passes above the corner
      {{0.5f, 0.5f, 2}, {0.5f, 0.5f, 2}, false},             // a point outside
  };
  // Every row is run in both directions, because the answer must not depend on which end comes
  // first.
  for (const Row& r : rows) {
    EXPECT_EQ(box.IntersectSegment(r.a, r.b), r.hit) << r.a.x << "," << r.a.y << " -> " << r.b.x << "," << r.b.y;
    EXPECT_EQ(box.IntersectSegment(r.b, r.a), r.hit);
  }
}

TEST(QuillanGeometry, BoxSegmentEdgeCases) {
  const CAaBox box(C3Vector(0, 0, 0), C3Vector(1, 1, 1));
  // The grazing rows measure the tolerance at the entry point. Halfway along, y is 0.99 + 0.010009
  // = 1.000009 in the first, which still counts as a hit, and 0.99 + 0.01002 = 1.00002 in the
  // second, which does not.
  struct Row {
    const char* what;
    C3Vector    a, b;
    bool        hit;
  } rows[] = {
      {"both ends below on z", {0.5f, 0.5f, -2}, {0.5f, 0.5f, -1}, false},
      {"both ends past x, huge y", {2, -1e30f, 0.5f}, {3, 1e30f, 0.5f}, false},
      {"starts inside, ends far away", {0.5f, 0.5f, 0.5f}, {100, -100, 100}, true},
      {"a point inside", {0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}, true},
      // Entering through x = 0 at t 0.5, where y has climbed past the top face.
      {"grazes the y face 0.000009 outside", {-1, 0.99f, 0.5f}, {1, 1.010018f, 0.5f}, true},
      {"misses the y face 0.00002 outside", {-1, 0.99f, 0.5f}, {1, 1.01004f, 0.5f}, false},
      {"ends exactly on the face", {-1, 0.5f, 0.5f}, {0, 0.5f, 0.5f}, true},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(box.IntersectSegment(r.a, r.b), r.hit) << r.what;
    const C3Vector seg[2] = {r.a, r.b};
    EXPECT_EQ(box.IntersectSegment(seg), r.hit) << r.what;
  }
}

// A textbook slab test in double over the box grown (or shrunk) by margin.
static bool SlabHits(const CAaBox& box, const C3Vector& p, const C3Vector& q, double margin) {
  // The part of the segment still inside all slabs so far, as fractions from p to q. Each axis can
  // only narrow it, and once it is empty the segment misses.
  double t0 = 0.0, t1 = 1.0;
  for (uint32_t i = 0; i < 3; ++i) {
    double s = p[i], d = (double)q[i] - p[i], lo = box.min[i] - margin, hi = box.max[i] + margin;
    // A segment parallel to this pair of faces has nothing to divide by: it is either between them
    // for its whole length or outside.
    if (d == 0.0) {
      if (s < lo || s > hi)
        return false;
      continue;
    }
    double a = (lo - s) / d, b = (hi - s) / d;
    // When the segment runs towards smaller values it meets the high face first, so the two
    // crossings are put in order.
    if (a > b)
      std::swap(a, b);
    t0 = std::max(t0, a);
    t1 = std::min(t1, b);
    if (t0 > t1)
      return false;
  }
  return true;
}

TEST(QuillanGeometry, BoxSegmentAgreesWithASlabTestOnRandomCases) {
  // The fixed seed repeats the same number sequence in every run, so the case number printed on
  // failure leads back to the same case.
  CRandom  rng(0x66u);
  uint32_t decided = 0;
  auto     u = [&] { return rng.Uniform() * 20.0f - 10.0f; };
  for (uint32_t n = 0; n < 100000; ++n) {
    C3Vector a(u(), u(), u()), b(u(), u(), u());
    // The two random points are opposite corners in any order; Min and Max sort them on each axis
    // so that the box is not inside out.
    CAaBox   box(C3Vector::Min(a, b), C3Vector::Max(a, b));
    C3Vector p(u(), u(), u()), q(u(), u(), u());
    // The box is tested 0.001 smaller and 0.001 larger. If both agree, the segment is clear of any
    // face by more than rounding and the answer is certain.
    bool     surely = SlabHits(box, p, q, -1e-3), maybe = SlabHits(box, p, q, 1e-3);
    if (surely != maybe)
      continue;   // within rounding of a face: either answer is sound
    ++decided;
    ASSERT_EQ(box.IntersectSegment(p, q), surely) << n;
  }
  // Keeps the skipping honest: if too many cases were undecided, the comparison would pass without
  // having tested much.
  EXPECT_GT(decided, 99000u);
}

TEST(QuillanGeometry, BoxTransforms) {
  const CAaBox box(C3Vector(1, 2, 3), C3Vector(4, 6, 9));
  C44Matrix    turn44;
  turn44.Rotate(1.5707964f, C3Vector(0, 0, 1), true);
  C33Matrix turn33;
  turn33.Rotation(1.5707964f, C3Vector(0, 0, 1), true);
  C34Matrix turn34(turn33, C3Vector(0, 0, 0));
  // A quarter turn about z takes x to y and y to -x.
  const CAaBox turned(C3Vector(-6, 1, 3), C3Vector(-2, 4, 9));
  // The angle is only a rounded quarter turn, so the corners are compared within a distance of
  // 0.0001.
  auto near = [](const CAaBox& a, const CAaBox& b) {
    return (a.min - b.min).SquaredMag() < 1e-8f && (a.max - b.max).SquaredMag() < 1e-8f;
  };
  EXPECT_EQ(box.TransformedBy(C44Matrix::Identity()), box);
  EXPECT_EQ(box.TransformedBy(C34Matrix::Identity()), box);
  EXPECT_EQ(box.RotatedBy(C33Matrix::Identity()), box);
  EXPECT_TRUE(near(box.TransformedBy(turn44), turned));
  EXPECT_TRUE(near(box.TransformedBy(turn34), turned));
  EXPECT_TRUE(near(box.RotatedBy(turn33), turned));
  // Translation: row d of the 4 x 4 form, the translation row of the 3 x 4 form; the 3 x 3 form
  // has none.
  C44Matrix moved44;
  moved44.d0 = 10, moved44.d1 = 20, moved44.d2 = 30;
  moved44.d3 = 7;   // not a translation
  const CAaBox moved(C3Vector(11, 22, 33), C3Vector(14, 26, 39));
  EXPECT_EQ(box.TransformedBy(moved44), moved);
  EXPECT_EQ(box.TransformedBy(C34Matrix(C33Matrix::Identity(), C3Vector(10, 20, 30))), moved);
  // TransformAaBox adds to what the caller prepared.
  CAaBox sum(C3Vector(100, 100, 100), C3Vector(200, 200, 200));
  // The three vectors are where the x, y and z axes go. The y range 2 to 6 is negated to -6 to -2,
  // so 100 - 6 = 94 and 200 - 2 = 198; z is doubled to 6 to 18, giving 106 and 218.
  TransformAaBox(C3Vector(1, 0, 0), C3Vector(0, -1, 0), C3Vector(0, 0, 2), box, &sum);
  EXPECT_EQ(sum, CAaBox(C3Vector(101, 94, 106), C3Vector(204, 198, 218)));
}
