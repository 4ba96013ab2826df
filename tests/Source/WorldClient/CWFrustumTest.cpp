#include "WorldClient/CWFrustum.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace NQuillan;

namespace {

// The box [0, 1]^3 seen as a frustum: near face z = 0, far face z = 1.
CWFrustum UnitBox() {
  const C3Vector c[8] = {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}, {0, 0, 1}, {0, 1, 1}, {1, 1, 1}, {1, 0, 1}};
  CWFrustum f;
  f.FromCorners(c);
  return f;
}

// A camera at the origin looking along +x, 90 degrees, near 1, far 100.
CWFrustum Camera() { return CWFrustum(C3Vector(0, 0, 0), C3Vector(10, 0, 0), C3Vector(0, 0, 1), 90.0f, 1.0f, 1.0f, 100.0f); }

}  // namespace

TEST(CWFrustum, PlanesFaceInwards) {
  CWFrustum f = Camera();
  uint32_t  plane;
  EXPECT_EQ(f.TestPoint(C3Vector(50, 0, 0), &plane), WFRUSTUM_INSIDE);
  EXPECT_EQ(plane, (uint32_t)WFrustum_Planes);
  EXPECT_EQ(f.TestPoint(C3Vector(0.5f, 0, 0), &plane), WFRUSTUM_OUTSIDE);   // between the eye and the near plane
  EXPECT_EQ(plane, (uint32_t)WFrustum_Near);
  EXPECT_EQ(f.Outcode(C3Vector(200, 0, 0)), 1u << WFrustum_Far);
  EXPECT_EQ(f.Outcode(C3Vector(50, 0, 0)), 0u);
  for (const C4Plane& p : f.planes)
    EXPECT_NEAR(p.normal.Mag(), 1.0f, 1e-5);
}

TEST(CWFrustum, TestsTakeTheTolerance) {
  CWFrustum f = UnitBox();
  // The near plane is z = 0 with its normal along +z.
  struct Row {
    C3Vector p;
    int      answer;
  } points[] = {
      {{0.5f, 0.5f, 0.0f}, WFRUSTUM_INSIDE},                    // on the plane
      {{0.5f, 0.5f, -0.019f}, WFRUSTUM_INSIDE},                 // within epsilon outside
      {{0.5f, 0.5f, -0.02f}, WFRUSTUM_OUTSIDE},
  };
  for (const Row& r : points)
    EXPECT_EQ(f.TestPoint(r.p, nullptr), r.answer) << r.p.z;
  // A sphere outside by less than its radius is inside.
  EXPECT_EQ(f.TestSphere(C3Vector(0.5f, 0.5f, -0.4f), 0.5f), WFRUSTUM_INSIDE);
  EXPECT_EQ(f.TestSphere(C3Vector(0.5f, 0.5f, -0.6f), 0.5f), WFRUSTUM_OUTSIDE);
}

TEST(CWFrustum, BoxTestUsesTheMaximumCornerForAZeroNormalComponent) {
  CWFrustum f = UnitBox();
  // Only the near plane (normal (0, 0, 1)) sees z; x and y components are 0, so the maximum corner
  // in x and y is taken: a box reaching into the volume only through its maximum passes.
  EXPECT_EQ(f.TestBox(CAaBox(C3Vector(0.2f, 0.2f, -3), C3Vector(0.4f, 0.4f, 0.0f))), WFRUSTUM_INSIDE);
  EXPECT_EQ(f.TestBox(CAaBox(C3Vector(0.2f, 0.2f, -3), C3Vector(0.4f, 0.4f, -0.5f))), WFRUSTUM_OUTSIDE);
  // The left plane x = 0 faces +x: a box whose maximum x is 0 touches it.
  EXPECT_EQ(f.TestBox(CAaBox(C3Vector(-2, 0.2f, 0.2f), C3Vector(0.0f, 0.4f, 0.4f))), WFRUSTUM_INSIDE);
  EXPECT_EQ(f.TestBox(CAaBox(C3Vector(-2, 0.2f, 0.2f), C3Vector(-0.1f, 0.4f, 0.4f))), WFRUSTUM_OUTSIDE);
  // Rotated half a turn about z and moved back into the box by (1, 1, 0).
  C33Matrix half(-1, 0, 0, 0, -1, 0, 0, 0, 1);
  EXPECT_EQ(f.TestOrientedBox(CAaBox(C3Vector(0.1f, 0.1f, 0.1f), C3Vector(0.2f, 0.2f, 0.2f)), half, C3Vector(1, 1, 0)),
            WFRUSTUM_INSIDE);
  EXPECT_EQ(f.TestOrientedBox(CAaBox(C3Vector(0.1f, 0.1f, 0.1f), C3Vector(0.2f, 0.2f, 0.2f)), half, C3Vector(0, 0, 0)),
            WFRUSTUM_OUTSIDE);
}

TEST(CWFrustum, PlaneClassification) {
  CWFrustum f = UnitBox();
  struct Row {
    C4Plane plane;
    int     answer;
  } rows[] = {
      {C4Plane(C3Vector(1, 0, 0), 2.0f), WFRUSTUM_INFRONT},     // x = -2: every corner in front
      {C4Plane(C3Vector(1, 0, 0), -2.0f), WFRUSTUM_BEHIND},     // x = 2
      {C4Plane(C3Vector(1, 0, 0), -0.5f), WFRUSTUM_SPANNING},
      {C4Plane(C3Vector(1, 0, 0), -1.0f), WFRUSTUM_SPANNING},   // through corners: spanning at once
  };
  for (const Row& r : rows)
    EXPECT_EQ(f.ClassifyPlane(r.plane), r.answer) << r.plane.d;
}

TEST(CWFrustum, TranslateAndTransformMoveTheVolume) {
  CWFrustum f = UnitBox();
  f.Translate(C3Vector(10, 0, 0));
  EXPECT_EQ(f.TestPoint(C3Vector(10.5f, 0.5f, 0.5f), nullptr), WFRUSTUM_INSIDE);
  EXPECT_EQ(f.TestPoint(C3Vector(0.5f, 0.5f, 0.5f), nullptr), WFRUSTUM_OUTSIDE);
  C44Matrix back;
  back.d0 = -10.0f;
  f.Transform(back);
  EXPECT_EQ(f.corners[6], C3Vector(1, 1, 1));
  EXPECT_EQ(f.TestPoint(C3Vector(0.5f, 0.5f, 0.5f), nullptr), WFRUSTUM_INSIDE);
}

TEST(CWFrustum, UnitCubeMatrix) {
  const C3Vector c[8] = {{2, 2, 2}, {2, 4, 2}, {4, 4, 2}, {4, 2, 2}, {2, 2, 6}, {2, 4, 6}, {4, 4, 6}, {4, 2, 6}};
  CWFrustum f;
  f.FromCorners(c);
  C44Matrix m;
  ASSERT_TRUE(CWFrustumUnitCubeMatrix(f, true, &m));
  C3Vector far = C3Vector(4, 4, 6) * m;
  EXPECT_NEAR(far.x, 1.0f, 1e-5);
  EXPECT_NEAR(far.y, 1.0f, 1e-5);
  EXPECT_NEAR(far.z, 1.0f, 1e-5);
  C3Vector origin = C3Vector(2, 2, 2) * m;
  EXPECT_NEAR(origin.x, 0.0f, 1e-5);
  // Degenerate corners: the identity and false.
  const C3Vector flat[8] = {};
  f.FromCorners(flat);
  EXPECT_FALSE(CWFrustumUnitCubeMatrix(f, true, &m));
  EXPECT_EQ(m, C44Matrix::Identity());
}

TEST(CWFrustum, PolygonClipToTheUnitCube) {
  const C3Vector*  out;
  uint32_t         n;
  const C3Vector   inside[3] = {{0.1f, 0.1f, 0.5f}, {0.9f, 0.1f, 0.5f}, {0.5f, 0.9f, 0.5f}};
  ASSERT_TRUE(CWFrustumClipToUnitCube(inside, 3, &out, &n));
  ASSERT_EQ(n, 3u);
  EXPECT_EQ(out, inside);   // handed back as it is

  const C3Vector beyond[3] = {{1.1f, 0.1f, 0.5f}, {1.9f, 0.1f, 0.5f}, {1.5f, 0.9f, 0.5f}};
  EXPECT_FALSE(CWFrustumClipToUnitCube(beyond, 3, &out, &n));

  // A square straddling x = 1 is cut there.
  const C3Vector straddle[4] = {{0.5f, 0.2f, 0.5f}, {1.5f, 0.2f, 0.5f}, {1.5f, 0.8f, 0.5f}, {0.5f, 0.8f, 0.5f}};
  ASSERT_TRUE(CWFrustumClipToUnitCube(straddle, 4, &out, &n));
  ASSERT_EQ(n, 4u);
  for (uint32_t i = 0; i < n; ++i) {
    EXPECT_LE(out[i].x, 1.0f + 1e-6f);
    EXPECT_GE(out[i].x, 0.5f);
  }
  // Outside the pool.
  C3Vector many[WFRUSTUM_CLIP_POOL] = {};
  EXPECT_DEATH(CWFrustumClipToUnitCube(many, WFRUSTUM_CLIP_POOL, &out, &n), "p_inCount < POOL_SIZE");
}

TEST(CWFrustum, PoolReusesReleasedFrustums) {
  WorldSceneFreeFrustums();
  CWFrustum* a = WorldSceneAllocFrustum();
  ASSERT_NE(a, nullptr);
  EXPECT_FALSE(a->link.IsLinked());
  WorldSceneReleaseFrustum(a);
  EXPECT_EQ(WorldSceneFreeFrustumCount(), 1u);
  EXPECT_EQ(WorldSceneAllocFrustum(), a);
  EXPECT_EQ(WorldSceneFreeFrustumCount(), 0u);
  WorldSceneReleaseFrustum(a);
  WorldSceneFreeFrustums();
  EXPECT_EQ(WorldSceneFreeFrustumCount(), 0u);
  EXPECT_DEATH(WorldSceneReleaseFrustum(nullptr), "frustum");
}
