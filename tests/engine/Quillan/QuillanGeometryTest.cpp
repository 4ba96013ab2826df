#include "Quillan/C4Plane.h"
#include "Quillan/CAaBox.h"
#include "Quillan/CFacet.h"

#include "YMem.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace NQuillan;

static_assert(sizeof(C4Plane) == 16 && sizeof(CFacet) == 52);

TEST(QuillanGeometry, FacetWindingFixesTheNormal) {
  CFacet f;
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
  CAaBox none(pts, 0);
  EXPECT_EQ(none.min, C3Vector(0, 0, 0));
  EXPECT_EQ(none.max, C3Vector(0, 0, 0));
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
      {{-1, 1.000005f, 0.5f}, {2, 1.000005f, 0.5f}, true},   // parallel, within the tolerance
      {{-1, -1, 0.5f}, {2, 2, 0.5f}, true},                  // diagonal across
      {{-0.2f, 0.5f, 0.5f}, {0.5f, 1.5f, 0.5f}, true},       // enters through x, leaves through y
      {{-1, 1.5f, 0.5f}, {0.5f, 3, 0.5f}, false},            // passes above the corner
      {{0.5f, 0.5f, 2}, {0.5f, 0.5f, 2}, false},             // a point outside
  };
  for (const Row& r : rows) {
    EXPECT_EQ(box.IntersectSegment(r.a, r.b), r.hit) << r.a.x << "," << r.a.y << " -> " << r.b.x << "," << r.b.y;
    EXPECT_EQ(box.IntersectSegment(r.b, r.a), r.hit);
  }
}
