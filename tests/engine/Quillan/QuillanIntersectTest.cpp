/*
 * Checks the intersection, containment and distance queries of NQuillan against hand-worked cases,
 * and two of the triangle queries against random ones as well. Table-driven tests pair each input
 * with its expected answer and print the row's input or label on failure. In the ray queries t
 * counts multiples of the direction vector, not distance, so doubling the direction halves t. The
 * plane and triangle queries treat the ray as a whole line and may report a negative t, while the
 * box, sphere and cone queries reject what lies behind the origin. The random tests use fixed
 * seeds, so a failing case number can be reproduced. Invalid arguments are covered by death tests,
 * which expect the process to abort with a matching message.
 */
#include "Quillan/CRandom.h"
#include "Quillan/QuillanIntersect.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

using namespace NQuillan;

namespace {

// Spans 0 to 1 on each axis, so expected distances can be read straight from the ray origins. The
// ray-box table and the bad-mode death test both use it.
const CAaBox kUnitBox(C3Vector(0, 0, 0), C3Vector(1, 1, 1));

// Compares each component on its own with an absolute tolerance. The checks are non-fatal, so one
// failure still reports the other axes.
void ExpectNear(const C3Vector& a, const C3Vector& b, float tol = 1e-5f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

// Returns the facet by value so that a test can build one inline as an argument.
CFacet Facet(const C3Vector& a, const C3Vector& b, const C3Vector& c) {
  CFacet f;
  f.Set(a, b, c);
  return f;
}

}  // namespace

// A start inside the box counts as a hit at t 0 with the origin itself as the hit point. The row
// with direction (0, 0, -2) shows the scaling: from z = 3 to the top face at z = 1 is 2 units,
// which is t = 1.
TEST(QuillanIntersect, RayAaBox) {
  struct Row {
    CRay     ray;
    bool     hits;
    float    t;
    C3Vector hit;
  };
  const Row rows[] = {
      {{{-5, 0.5f, 0.5f}, {1, 0, 0}}, true, 5, {0, 0.5f, 0.5f}},
      {{{-5, 0.5f, 0.5f}, {-1, 0, 0}}, false, 0, {}},
      {{{0.5f, 0.5f, 0.5f}, {0, 0, 1}}, true, 0, {0.5f, 0.5f, 0.5f}},    // origin inside
      {{{0.5f, 0.5f, 3}, {0, 0, -2}}, true, 1, {0.5f, 0.5f, 1}},          // direction not unit
      {{{-1, -1, 0.5f}, {1, 1, 0}}, true, 1, {0, 0, 0.5f}},               // through an edge
      {{{-1, 2, 0.5f}, {1, 0, 0}}, false, 0, {}},                         // passes beside
      {{{-1, 0.5f, 0.5f}, {0, 1, 0}}, false, 0, {}},                      // parallel to a face, outside
      {{{2, 2, 2}, {-1, -1, -1}}, true, 1, {1, 1, 1}},
  };
  for (const Row& r : rows) {
    // No row expects -7, so finding it again after a miss proves that t was not written.
    float    t = -7;
    C3Vector hit(-7, -7, -7);
    // Fatal, because with the wrong answer the checks on t and hit below would compare meaningless
    // values.
    ASSERT_EQ(IntersectRayAaBox(r.ray, kUnitBox, &t, &hit), r.hits) << r.ray.origin.x << " " << r.ray.direction.x;
    if (!r.hits) {
      EXPECT_EQ(t, -7);
      continue;
    }
    EXPECT_FLOAT_EQ(t, r.t);
    ExpectNear(hit, r.hit);
  }
  // Both output pointers may be left out when only the yes or no matters.
  EXPECT_TRUE(IntersectRayAaBox({{-5, 0.5f, 0.5f}, {1, 0, 0}}, kUnitBox));
}

// The sphere covers x from 8 to 12 on its axis, so a ray from the origin along x enters at t = 8.
TEST(QuillanIntersect, RaySphere) {
  CBoundingSphere s{{10, 0, 0}, 2};
  float    t = 0;
  C3Vector hit;
  EXPECT_TRUE(IntersectRaySphere({{0, 0, 0}, {1, 0, 0}}, s, &t, &hit));
  EXPECT_FLOAT_EQ(t, 8);
  ExpectNear(hit, C3Vector(8, 0, 0));
  // The origin is 1 off the axis inside radius 2, so the exit lies sqrt(4 - 1) = sqrt(3) ahead. An
  // inside start reports the exit here, whereas the box query reports t 0.
  EXPECT_TRUE(IntersectRaySphere({{10, 1, 0}, {1, 0, 0}}, s, &t, &hit));   // from inside: the exit
  EXPECT_NEAR(t, std::sqrt(3.0f), 1e-5f);
  EXPECT_TRUE(IntersectRaySphere({{11, 0, 0}, {1, 0, 0}}, s, &t));
  EXPECT_FLOAT_EQ(t, 1);
  EXPECT_FALSE(IntersectRaySphere({{0, 0, 0}, {-1, 0, 0}}, s, &t));        // behind
  EXPECT_FALSE(IntersectRaySphere({{0, 3, 0}, {1, 0, 0}}, s, &t));         // passes above
  // Passes 1.5 from the centre, less than the radius of 2, and asks for no outputs.
  EXPECT_TRUE(IntersectRaySphere({{0, 1.5f, 0}, {1, 0, 0}}, s));
  // A marker that is not on the ray, so any write to hit would show.
  hit = C3Vector(5, 5, 5);
  EXPECT_TRUE(IntersectRaySphere({{0, 0, 0}, {1, 0, 0}}, s, nullptr, &hit));
  EXPECT_EQ(hit, C3Vector(5, 5, 5));   // the hit goes with t only
}

// The mode is two flags, as the table shows. Bit 0 makes a box wholly inside the sphere count as a
// hit, and bit 1 does the same for a sphere wholly inside the box. With neither set, only a
// crossing of the outlines counts, and an actual crossing is a hit in each of the four modes.
TEST(QuillanIntersect, AaBoxSphereXYModes) {
  const CAaBox box(C3Vector(0, 0, 0), C3Vector(10, 10, 1));
  struct Row {
    CBoundingSphere sphere;
    // Indexed by the mode value: entry 2 is the answer for mode 2.
    bool            mode[4];
  };
  // The box ends at x = 10. A sphere at x = 11 with radius 2 reaches back to 9 and crosses that
  // side, while one at 13 reaches only 11 and stays apart. The one at 9.5 with radius 1 pokes out
  // to 10.5.
  const Row rows[] = {
      {{{5, 5, 0}, 1}, {false, false, true, true}},          // sphere inside the box
      {{{5, 5, 0}, 100}, {false, true, false, true}},        // box inside the sphere
      {{{11, 5, 0}, 2}, {true, true, true, true}},           // across one side
      {{{13, 5, 0}, 2}, {false, false, false, false}},       // apart
      {{{9.5f, 5, 0}, 1}, {true, true, true, true}},         // inside, touching one side
      {{{11, 5, 500}, 2}, {true, true, true, true}},         // far above: z is ignored
      {{{13, 5, -500}, 2}, {false, false, false, false}},
  };
  for (const Row& r : rows)
    for (uint32_t mode = 0; mode < 4; ++mode)
      EXPECT_EQ(IntersectAaBoxSphereXY(box, r.sphere, mode), r.mode[mode])
          << r.sphere.centre.x << " r " << r.sphere.radius << " mode " << mode;
}

TEST(QuillanIntersectDeathTest, AaBoxSphereXYBadMode) {
  // Modes run from 0 to 3, so 4 is the first value that must be refused.
  EXPECT_DEATH(IntersectAaBoxSphereXY(kUnitBox, {{0, 0, 0}, 1}, 4), "Assertion|0");
}

TEST(QuillanIntersect, RayPlane) {
  // Points p on the plane satisfy normal . p + d = 0, so a distance term of -2 puts the plane at z
  // = +2.
  const C4Plane ground(C3Vector(0, 0, 1), -2);   // z = 2
  float    t = -1;
  C3Vector hit;
  // A parallel ray normally misses, but one whose origin is already on the plane hits at once, at
  // its own origin.
  EXPECT_TRUE(IntersectRayPlane({{1, 1, 2}, {1, 0, 0}}, ground, &t, &hit));   // lies in the plane
  EXPECT_EQ(t, 0);
  EXPECT_EQ(hit, C3Vector(1, 1, 2));
  EXPECT_FALSE(IntersectRayPlane({{1, 1, 3}, {1, 0, 0}}, ground, &t, &hit));
  // The origin is 4 above the plane and each unit of t descends 2, so t is 2.
  EXPECT_TRUE(IntersectRayPlane({{1, 1, 6}, {0, 0, -2}}, ground, &t, &hit));
  EXPECT_FLOAT_EQ(t, 2);
  EXPECT_EQ(hit, C3Vector(1, 1, 2));
  EXPECT_TRUE(IntersectRayPlane({{1, 1, 6}, {0, 0, 2}}, ground, &t));   // the line, behind the origin
  EXPECT_FLOAT_EQ(t, -2);
  // The origin is 0.005 above the plane. Without the tolerance t would come out near 0.005 instead
  // of exactly 0.
  EXPECT_TRUE(IntersectRayPlane({{0, 0, 2.005f}, {0, 1, -1}}, ground, &t, &hit));   // within 0.01: t 0
  EXPECT_EQ(t, 0);
}

// The polygon is flattened by dropping the named axis, so the coordinate on that axis never
// affects the answer: (1, 1, 9) is inside a square lying at z = 0. No row lies on the outline, so
// nothing here fixes the answer for such points.
TEST(QuillanIntersect, PointInPolygon) {
  const C3Vector square[4] = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}};
  const C3Vector reversed[4] = {square[3], square[2], square[1], square[0]};
  // Its (y, z) pairs are the same four corners, in the same order, as the (x, y) pairs of the
  // square, so one table of expected answers serves both.
  const C3Vector wall[4] = {{5, 0, 0}, {5, 2, 0}, {5, 2, 2}, {5, 0, 2}};   // in the plane x = 5
  struct Row {
    C3Vector point;
    bool     inside;
  };
  const Row rows[] = {{{1, 1, 0}, true}, {{1, 1, 9}, true}, {{3, 1, 0}, false},
                      {{-0.5f, 1, 0}, false}, {{1, 2.5f, 0}, false}, {{1.9f, 0.1f, -3}, true}};
  for (const Row& r : rows) {
    EXPECT_EQ(PointInPolygon(r.point, square, 4, C3AXIS_Z), r.inside) << r.point.x << "," << r.point.y;
    // The answer must not depend on whether the corners run clockwise or anticlockwise.
    EXPECT_EQ(PointInPolygon(r.point, reversed, 4, C3AXIS_Z), r.inside);
    // The same point moved into the wall's plane and read with x dropped.
    C3Vector w(0, r.point.x, r.point.y);
    // w has x = 0 while the wall stands at x = 5; the answer still matches because x is the
    // dropped axis.
    EXPECT_EQ(PointInPolygon(w, wall, 4, C3AXIS_X), r.inside);
  }
  // Both index widths are accepted. This list walks the square backwards and the 32-bit one
  // forwards, so the order of the indices is exercised too.
  const uint16_t i16[4] = {3, 2, 1, 0};
  const uint32_t i32[4] = {0, 1, 2, 3};
  EXPECT_TRUE(PointInPolygon(C3Vector(1, 1, 0), square, i16, 4, C3AXIS_Z));
  EXPECT_FALSE(PointInPolygon(C3Vector(3, 1, 0), square, i16, 4, C3AXIS_Z));
  EXPECT_TRUE(PointInPolygon(C3Vector(1, 1, 0), square, i32, 4, C3AXIS_Z));
  EXPECT_FALSE(PointInPolygon(C3Vector(1, 3, 0), square, i32, 4, C3AXIS_Z));
  // No vertices: nothing is read.
  EXPECT_FALSE(PointInPolygon(C3Vector(1, 1, 0), square, 0, C3AXIS_Z));
  // A count of 0 means outside, even with valid vertex and index arrays.
  EXPECT_FALSE(PointInPolygon(C3Vector(1, 1, 0), square, i16, 0, C3AXIS_Z));
  EXPECT_FALSE(PointInPolygon(C3Vector(1, 1, 0), square, i32, 0, C3AXIS_Z));
}

TEST(QuillanIntersectDeathTest, PointInPolygonChecks) {
  const C3Vector tri[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  // The axis is passed as a plain integer; 3 is one past C3AXIS_Z.
  EXPECT_DEATH(PointInPolygon(C3Vector(), tri, 3, 3), "axis <= C3Vector::C3AXIS_Z");
  // The cast picks the 32-bit overload, because a bare nullptr would fit the 16-bit and 32-bit
  // index pointers equally well and would not compile. The vertices are valid here, so it is the
  // index check that fires.
  EXPECT_DEATH(PointInPolygon(C3Vector(), tri, static_cast<const uint32_t*>(nullptr), 3, 2), "indices");
  const uint32_t idx[3] = {0, 1, 2};
  EXPECT_DEATH(PointInPolygon(C3Vector(), nullptr, idx, 3, 2), "polygon");
}

TEST(QuillanIntersect, RayFacet) {
  // A right triangle at z = 1 with legs of 4, so a point of its plane is inside when x and y are
  // at least 0 and x + y is at most 4.
  CFacet f = Facet(C3Vector(0, 0, 1), C3Vector(4, 0, 1), C3Vector(0, 4, 1));
  float    t = -1;
  C3Vector hit;
  EXPECT_TRUE(IntersectRayFacet({{1, 1, 5}, {0, 0, -1}}, f, &t, &hit));
  EXPECT_FLOAT_EQ(t, 4);
  EXPECT_EQ(hit, C3Vector(1, 1, 1));
  // Reset so that the following miss can be seen to leave t alone. The ray meets the plane at (3,
  // 3), where x + y = 6 is past the slanted edge.
  t = -1;
  EXPECT_FALSE(IntersectRayFacet({{3, 3, 5}, {0, 0, -1}}, f, &t, &hit));   // on the plane, outside
  EXPECT_EQ(t, -1);
  EXPECT_FALSE(IntersectRayFacet({{1, 1, 5}, {1, 0, 0}}, f, &t));         // parallel
  // A steep facet projects along its largest normal component.
  CFacet wall = Facet(C3Vector(2, 0, 0), C3Vector(2, 3, 0), C3Vector(2, 0, 3));
  // The wall lies in x = 2, so flattening it along z would squash it to a line; x has to be
  // dropped. The ray crosses at (y, z) = (1, 1), within the limit y + z = 3, after travelling from
  // x = -1 to 2.
  EXPECT_TRUE(IntersectRayFacet({{-1, 1, 1}, {1, 0, 0}}, wall, &t, &hit));
  EXPECT_FLOAT_EQ(t, 3);
  // Crosses the same plane at (2, 2), where y + z = 4 exceeds 3.
  EXPECT_FALSE(IntersectRayFacet({{-1, 2, 2}, {1, 0, 0}}, wall, &t, &hit));
}

// Compares the two-sided query with the one that accepts only rays travelling against the
// triangle's normal. That normal follows the vertex order: (1, 0, 0) x (0, 1, 0) points to +z.
TEST(QuillanIntersect, RayTriangleSides) {
  const C3Vector tri[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};   // front face towards +z
  const CRay     down{{0.25f, 0.5f, 2}, {0, 0, -1}};
  const CRay     up{{0.25f, 0.5f, -2}, {0, 0, 1}};
  float    t = 0;
  // Receives the weights of the second and third vertices. The hit is v0 + u (v1 - v0) + v (v2 -
  // v0), so on this triangle u and v are simply the x and y of the hit, 0.25 and 0.5.
  C2Vector uv;
  ASSERT_TRUE(IntersectRayTriangle(down, tri, &t, &uv));
  EXPECT_FLOAT_EQ(t, 2);
  EXPECT_FLOAT_EQ(uv.x, 0.25f);
  EXPECT_FLOAT_EQ(uv.y, 0.5f);
  ASSERT_TRUE(IntersectRayTriangle(up, tri, &t, &uv));          // from behind
  EXPECT_FLOAT_EQ(t, 2);
  ASSERT_TRUE(IntersectRayTriangleFront(down, tri, &t, &uv));
  EXPECT_FLOAT_EQ(t, 2);
  EXPECT_FLOAT_EQ(uv.x, 0.25f);
  EXPECT_FLOAT_EQ(uv.y, 0.5f);
  // This ray travels along +z, the same way as the normal, so it meets the back and is rejected
  // although the two-sided query accepts it.
  EXPECT_FALSE(IntersectRayTriangleFront(up, tri, &t, &uv));
  EXPECT_TRUE(IntersectRayTriangleFront(down, tri));
  EXPECT_FALSE(IntersectRayTriangle({{0.8f, 0.8f, 2}, {0, 0, -1}}, tri));   // u + v > 1
  EXPECT_FALSE(IntersectRayTriangleFront({{0.8f, 0.8f, 2}, {0, 0, -1}}, tri));
  EXPECT_FALSE(IntersectRayTriangle({{0.2f, 0.2f, 2}, {1, 0, 0}}, tri));     // parallel
  EXPECT_TRUE(IntersectRayTriangle({{0.2f, 0.2f, -2}, {0, 0, -1}}, tri, &t));  // the line: t < 0
  EXPECT_FLOAT_EQ(t, -2);
}

// Same rules as the vertex-array form, with origin, direction and corners passed separately. Edges
// are inclusive: (0.5, 0.5) has u + v of exactly 1 and hits. The nearly parallel row starts on the
// triangle itself, so only the parallel tolerance can turn it into a miss.
TEST(QuillanIntersect, RayTriangleByCorners) {
  const C3Vector a(0, 0, 0), b(1, 0, 0), c(0, 1, 0);
  struct Row {
    const char* what;
    C3Vector    origin, direction;
    bool        hit;
    float       t;
  } rows[] = {
      {"front", {0.25f, 0.5f, 2}, {0, 0, -1}, true, 2},
      {"back face", {0.25f, 0.5f, -2}, {0, 0, 1}, true, 2},
      {"behind the origin", {0.25f, 0.5f, -2}, {0, 0, -1}, true, -2},
      {"direction twice as long", {0.25f, 0.5f, 2}, {0, 0, -2}, true, 1},
      {"on an edge", {0.5f, 0.5f, 1}, {0, 0, -1}, true, 1},
      {"past the far edge", {0.8f, 0.8f, 2}, {0, 0, -1}, false, 0},
      {"beside the corner", {-0.1f, 0.5f, 2}, {0, 0, -1}, false, 0},
      {"parallel", {0.2f, 0.2f, 2}, {1, 0, 0}, false, 0},
      {"nearly parallel", {0.2f, 0.2f, 0.0f}, {1, 0, 0.0000005f}, false, 0},
  };
  for (const Row& r : rows) {
    // Representable exactly as a float, so a miss can be checked for an untouched t with plain
    // equality.
    float t = 12345.0f;
    EXPECT_EQ(IntersectRayTriangle(r.origin, r.direction, a, b, c, &t), r.hit) << r.what;
    if (r.hit)
      EXPECT_FLOAT_EQ(t, r.t) << r.what;
    else
      EXPECT_EQ(t, 12345.0f) << r.what;
  }
}

// The reference solves the same problem in double, so its rounding error is tiny beside that of
// the float code. Cases too close to call are skipped rather than given a wide tolerance.
TEST(QuillanIntersect, RayTriangleAgreesWithBarycentricOnRandomCases) {
  CRandom rng(0x135u);
  auto    v = [&] { return C3Vector(rng.Signed() * 4, rng.Signed() * 4, rng.Signed() * 4); };
  // Counted so that the test cannot pass by skipping nearly everything or by seeing only misses.
  uint32_t decided = 0, hits = 0;
  for (uint32_t n = 0; n < 100000; ++n) {
    C3Vector A = v(), B = v(), C = v(), o = v() * 2.0f, d = v();
    // Reference in double: the line meets the plane at o + t d, inside when the barycentric
    // coordinates are all at least 0.
    auto dv = [](const C3Vector& p) { return std::array<double, 3>{p.x, p.y, p.z}; };
    auto sub = [](std::array<double, 3> x, std::array<double, 3> y) {
      return std::array<double, 3>{x[0] - y[0], x[1] - y[1], x[2] - y[2]};
    };
    auto cross = [](std::array<double, 3> x, std::array<double, 3> y) {
      return std::array<double, 3>{x[1] * y[2] - x[2] * y[1], x[2] * y[0] - x[0] * y[2], x[0] * y[1] - x[1] * y[0]};
    };
    auto dot = [](std::array<double, 3> x, std::array<double, 3> y) { return x[0] * y[0] + x[1] * y[1] + x[2] * y[2]; };
    auto e1 = sub(dv(B), dv(A)), e2 = sub(dv(C), dv(A)), nrm = cross(e1, e2);
    double nd = dot(nrm, dv(d));
    // The ratio of nd to the two lengths is the sine of the angle between line and plane. Under
    // 0.01, about 0.6 degrees, small rounding errors move the crossing point a long way.
    if (std::fabs(nd) < 1e-2 * std::sqrt(dot(nrm, nrm) * dot(dv(d), dv(d))))
      continue;   // nearly parallel: left to the tolerance
    // Comes from putting o + t d into the plane equation nrm . (p - A) = 0 and solving for t.
    double tRef = dot(nrm, sub(dv(A), dv(o))) / nd;
    std::array<double, 3> p = {o.x + tRef * d.x, o.y + tRef * d.y, o.z + tRef * d.z};
    double area = dot(nrm, nrm);
    // With p = A + w1 e1 + w2 e2, the product (p - A) x e2 equals w1 nrm, since e2 x e2 vanishes.
    // Its dot with nrm divided by nrm . nrm leaves w1, and w2 follows in the same way from e1.
    double w1 = dot(cross(sub(p, dv(A)), e2), nrm) / area, w2 = dot(cross(e1, sub(p, dv(A))), nrm) / area;
    // The three weights sum to 1, and the smallest is negative exactly when p is outside, so its
    // sign decides the expected answer.
    double w0 = 1.0 - w1 - w2, margin = std::min(w0, std::min(w1, w2));
    if (std::fabs(margin) < 1e-4)
      continue;   // on an edge within rounding
    ++decided;
    float t = 0;
    bool  hit = IntersectRayTriangle(o, d, A, B, C, &t);
    ASSERT_EQ(hit, margin > 0) << n;
    if (hit) {
      ++hits;
      // The allowed error is relative for large t and never drops below 0.001, so that a t near 0
      // does not demand impossible precision.
      ASSERT_NEAR(t, tRef, 1e-3 * std::max(1.0, std::fabs(tRef))) << n;
    }
  }
  EXPECT_GT(decided, 90000u);
  EXPECT_GT(hits, 1000u);
}

// The triangle is given as a corner and two edge vectors, and the result is the squared distance.
// Each row's closest point falls in a different part: the face, one of the three edges, or a
// corner.
TEST(QuillanIntersect, SqrDistPointTriangleRegions) {
  const C3Vector B(1, 1, 0), E0(4, 0, 0), E1(0, 2, 0);   // corners (1,1), (5,1), (1,3) in z = 0
  // Worked far-edge row: from (5, 1) the edge runs by (-4, 2), and the point (5, 3) is offset by
  // (0, 2). The projection is 4 / 20 = 0.2, giving (4.2, 1.4), and 0.8^2 + 1.6^2 = 3.2.
  struct Row {
    const char* what;
    C3Vector    point;
    float       sqr;
  } rows[] = {
      {"above the interior", {2, 1.5f, 3}, 9},
      {"below the interior", {2, 1.5f, -2}, 4},
      {"beyond corner 0", {0, 0, 1}, 3},
      {"beyond corner 1", {7, 0, 0}, 5},
      {"beyond corner 2", {0, 5, 0}, 5},
      {"beside edge 0", {3, -1, 0}, 4},
      {"beside edge 1", {-2, 2, 0}, 9},
      {"beyond the far edge", {5, 3, 0}, 3.2f},   // to (4.2, 1.4) on the far edge
      {"on a corner", {5, 1, 0}, 0},
  };
  for (const Row& r : rows)
    EXPECT_NEAR(SqrDistPointTriangle(r.point, B, E0, E1), r.sqr, 1e-4f) << r.what;
  // No area: the nearest of the edges.
  EXPECT_NEAR(SqrDistPointTriangle({2, 3, 0}, B, E0, E0 * 0.5f), 4.0f, 1e-5f);         // collinear edges
  // The collinear edges cover only x from 1 to 5, so the distance is measured from the end at 5: 2
  // squared is 4.
  EXPECT_NEAR(SqrDistPointTriangle({7, 1, 0}, B, E0, E0 * 0.5f), 4.0f, 1e-5f);         // past the far end
  EXPECT_NEAR(SqrDistPointTriangle({1, 1, 2}, B, C3Vector(0, 0, 0), E1), 4.0f, 1e-5f);  // one edge zero
  // Both edges are zero, so the triangle is a single point: 3^2 + 4^2 + 1^2 = 26.
  EXPECT_NEAR(SqrDistPointTriangle({4, 5, 1}, B, C3Vector(0, 0, 0), C3Vector(0, 0, 0)), 26.0f, 1e-5f);
}

TEST(QuillanIntersect, SqrDistPointTriangleAgreesWithSamplingOnRandomCases) {
  CRandom rng(0x141u);
  auto    v = [&] { return C3Vector(rng.Signed() * 3, rng.Signed() * 3, rng.Signed() * 3); };
  for (uint32_t n = 0; n < 100000; ++n) {
    // Points are spread twice as wide as the corner and edges, which mixes points beyond the
    // triangle with points over it.
    C3Vector B = v(), E0 = v(), E1 = v(), P = v() * 2.0f;
    float    got = SqrDistPointTriangle(P, B, E0, E1);
    // Barycentric samples bound the distance from above; the closest sample lies within half a
    // grid step of the closest point, which bounds it from below.
    const int kSteps = n < 2000 ? 40 : 8;
    float best = 3.4e38f;
    // Stopping at i + j = kSteps keeps the two edge weights at a sum of at most 1, inside the
    // triangle. That is 861 samples for 40 steps and 45 for 8, which is why only the first 2000
    // cases use the fine grid.
    for (int i = 0; i <= kSteps; ++i)
      for (int j = 0; i + j <= kSteps; ++j) {
        C3Vector q = B + E0 * ((float)i / kSteps) + E1 * ((float)j / kSteps);
        best       = std::min(best, (q - P).SquaredMag());
      }
    // One step along both edges together is longer than any gap between the closest point and its
    // nearest sample.
    float step = (std::sqrt(E0.SquaredMag()) + std::sqrt(E1.SquaredMag())) / kSteps;
    ASSERT_LE(got, best * (1 + 1e-4f) + 1e-4f) << n;
    // Clamped before squaring. With best = 1 and step = 3 the difference is -2, and its square
    // would wrongly demand a result of at least 4.
    float lower = std::max(0.0f, std::sqrt(best) - step);
    ASSERT_GE(got, lower * lower * (1 - 1e-4f) - 1e-4f) << n;
  }
}

TEST(QuillanIntersectDeathTest, RayTriangleNeedsVertices) {
  EXPECT_DEATH(IntersectRayTriangle({{0, 0, 0}, {0, 0, 1}}, nullptr), "verts");
}

TEST(QuillanIntersect, Cones) {
  // The angle is pi/4 and 0.70710677 is its cosine, so the two must be changed together. At 45
  // degrees the radius equals the height above the apex. A length of 0 means the cone has no end.
  CCone cone{{0, 0, 0}, 0.7853982f, {0, 0, 1}, 0, 0.70710677f};
  float    t = 0;
  C3Vector hit;
  // At z = 5 the surface is at x = -5, so a ray from x = -10 travels 5.
  EXPECT_TRUE(IntersectRayCone({{-10, 0, 5}, {1, 0, 0}}, cone, &t, &hit));
  EXPECT_NEAR(t, 5, 1e-5f);
  ExpectNear(hit, C3Vector(-5, 0, 5));
  EXPECT_FALSE(IntersectRayCone({{-10, 0, -5}, {1, 0, 0}}, cone, &t, &hit));   // only the mirror cone
  EXPECT_FALSE(IntersectRayCone({{-10, 0, 5}, {-1, 0, 0}}, cone, &t, &hit));   // pointing away
  // This ray climbs by 0.5 for each unit it moves outwards, so it never catches up with the 45
  // degree surface.
  EXPECT_FALSE(IntersectRayCone({{-10, 0, 5}, {-1, 0, 0.5f}}, cone, &t, &hit));
  // Starting inside and running up the opening: no surface ahead, but inside all the way.
  EXPECT_TRUE(IntersectRayCone({{0, 0, 5}, {0.1f, 0, 1}}, cone, &t, &hit));
  // FLT_MAX stands for a ray that never leaves the cone; callers must not use it as a travel
  // distance.
  EXPECT_EQ(t, FLT_MAX);
  cone.length = 4;
  EXPECT_FALSE(IntersectRayCone({{-10, 0, 5}, {1, 0, 0}}, cone, &t, &hit));    // beyond the length
  // The length is measured along the axis. The entry point (-3, 0, 3) is about 4.24 from the apex
  // along the slope, yet it is accepted because its height of 3 is under 4.
  EXPECT_TRUE(IntersectRayCone({{-10, 0, 3}, {1, 0, 0}}, cone, &t, &hit));
  EXPECT_NEAR(t, 7, 1e-5f);

  struct Row {
    C3Vector p;
    float    length;
    bool     inside;
  };
  // With length 0 the point query also accepts (0, 0, -5) in the mirror cone, which the ray query
  // does not. The apex itself counts as inside.
  const Row rows[] = {{{0, 0, 5}, 0, true},   {{4.9f, 0, 5}, 0, true}, {{5.1f, 0, 5}, 0, false},
                      {{0, 0, -5}, 0, true},  {{0, 0, 5}, 4, false},   {{0, 0, 3}, 4, true},
                      {{0, 0, 0}, 0, true}};
  for (const Row& r : rows) {
    cone.length = r.length;
    EXPECT_EQ(PointInCone(r.p, cone), r.inside) << r.p.x << "," << r.p.z << " length " << r.length;
  }
}

TEST(QuillanIntersect, ObbSeparatedOnlyByAnEdgeAxis) {
  // h^2 + h^2 = 1, so the turned axes built from it keep unit length.
  const float h = std::sqrt(0.5f);
  // Two thin sticks, one along x and one along y, each turned 45 degrees about its own length,
  // one above the other: no face normal separates them, the cross product of the lengths (z) does.
  CObBox a{{0, 0, 0}, {10, 0.1f, 0.1f}, {{1, 0, 0}, {0, h, h}, {0, -h, h}}};
  CObBox b{{0, 0, 1}, {0.1f, 10, 0.1f}, {{h, 0, h}, {0, 1, 0}, {-h, 0, h}}};
  EXPECT_FALSE(IntersectObbObb(a, b));
  // The result must not depend on which box comes first.
  EXPECT_FALSE(IntersectObbObb(b, a));
  // Each stick reaches 0.1 * (h + h), about 0.141, in z. Together that is 0.283, more than the new
  // gap of 0.25, so they now overlap.
  b.centre = C3Vector(0, 0, 0.25f);
  EXPECT_TRUE(IntersectObbObb(a, b));

  CObBox unit{{0, 0, 0}, {1, 1, 1}, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  CObBox other = unit;
  // The half sizes add up to 2 along x, so centres 1.9 apart overlap and centres 2.1 apart do not.
  other.centre = C3Vector(1.9f, 0, 0);
  EXPECT_TRUE(IntersectObbObb(unit, other));
  other.centre = C3Vector(2.1f, 0, 0);
  EXPECT_FALSE(IntersectObbObb(unit, other));
  other.axis[0] = C3Vector(h, h, 0);   // turned 45 degrees: its corner reaches x = 2.1 - 1.414
  other.axis[1] = C3Vector(-h, h, 0);
  EXPECT_TRUE(IntersectObbObb(unit, other));
}

TEST(QuillanIntersect, Segments2D) {
  C2Vector out;
  EXPECT_TRUE(IntersectSegments2D({0, 0}, {2, 2}, {0, 2}, {2, 0}, &out));
  EXPECT_FLOAT_EQ(out.x, 1);
  EXPECT_FLOAT_EQ(out.y, 1);
  EXPECT_FALSE(IntersectSegments2D({0, 0}, {2, 0}, {0, 1}, {2, 1}, &out));   // parallel
  // The lines meet at (1.5, 1.5), past the end of both segments.
  EXPECT_FALSE(IntersectSegments2D({0, 0}, {1, 1}, {3, 0}, {2, 1}, &out));   // the lines cross beyond
  // The lines meet at (1, 0), which is on the first segment but below the start of the second at y
  // = 1.
  EXPECT_FALSE(IntersectSegments2D({0, 0}, {4, 0}, {1, 1}, {1, 3}, &out));   // beyond the second only
  EXPECT_FLOAT_EQ(out.x, 1);
  // The point is optional. This pair crosses at (1, 0), inside both segments.
  EXPECT_TRUE(IntersectSegments2D({0, 0}, {4, 0}, {1, -1}, {1, 3}, nullptr));
}

TEST(QuillanIntersect, FacetFacet) {
  // Lies in z = 0, with its slanted edge along x + y = 4.
  CFacet b = Facet(C3Vector(0, 0, 0), C3Vector(4, 0, 0), C3Vector(0, 4, 0));
  // All of A in front of B's plane.
  EXPECT_FALSE(IntersectFacetFacet(Facet(C3Vector(0, 0, 1), C3Vector(1, 0, 2), C3Vector(0, 1, 3)), b));
  // A pierces B.
  EXPECT_TRUE(IntersectFacetFacet(Facet(C3Vector(1, 1, -1), C3Vector(1, 1, 1), C3Vector(2, 1, 1)), b));
  // A crosses B's plane beside it.
  EXPECT_FALSE(IntersectFacetFacet(Facet(C3Vector(5, 5, -1), C3Vector(5, 5, 1), C3Vector(6, 5, 1)), b));
  // Coplanar: overlapping, contained, disjoint.
  EXPECT_TRUE(IntersectFacetFacet(Facet(C3Vector(1, 1, 0), C3Vector(5, 1, 0), C3Vector(1, 5, 0)), b));
  // No edges cross when one triangle lies wholly within the other, so this needs a containment
  // check besides the edge tests. The swapped call that follows requires that check in both
  // directions.
  EXPECT_TRUE(IntersectFacetFacet(Facet(C3Vector(0.5f, 0.5f, 0), C3Vector(1, 0.5f, 0), C3Vector(0.5f, 1, 0)), b));
  EXPECT_TRUE(IntersectFacetFacet(b, Facet(C3Vector(0.5f, 0.5f, 0), C3Vector(1, 0.5f, 0), C3Vector(0.5f, 1, 0))));
  // Sharing a plane is not enough: each corner here has x + y of at least 10, far beyond the
  // slanted edge.
  EXPECT_FALSE(IntersectFacetFacet(Facet(C3Vector(5, 5, 0), C3Vector(6, 5, 0), C3Vector(5, 6, 0)), b));
  // One vertex touching B's plane inside B.
  EXPECT_TRUE(IntersectFacetFacet(Facet(C3Vector(1, 1, 0), C3Vector(1, 1, 2), C3Vector(2, 1, 2)), b));
}
