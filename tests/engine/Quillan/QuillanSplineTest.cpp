/*
 * Checks the Bezier and Catmull-Rom splines: which point counts they accept, and the positions,
 * velocities and frames they return. SetPoints must succeed before sampling means anything; after
 * a refusal the spline is empty and sampling leaves the caller's output alone. A sample is taken
 * either by the uniform parameter, which gives each segment an equal share of t, or by arc length,
 * which shares t out by segment length. The curves are mostly straight lines and circular arcs,
 * whose lengths and directions can be worked out by hand.
 */
#include "Quillan/C3Spline.h"

#include "TestSupport.h"
#include "YErr.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace NQuillan;

namespace {

void ExpectNear(const C3Vector& a, const C3Vector& b, float tol = 1e-5f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

// Point i is from + i * step, so neighbours are exactly one step apart.
std::vector<C3Vector> Line(uint32_t n, const C3Vector& step, const C3Vector& from = C3Vector()) {
  std::vector<C3Vector> p;
  for (uint32_t i = 0; i < n; ++i)
    p.push_back(from + step * static_cast<float>(i));
  return p;
}

// A horizontal arc of a circle of radius 10 around the origin.
std::vector<C3Vector> Arc(uint32_t n) {
  std::vector<C3Vector> p;
  for (uint32_t i = 0; i < n; ++i) {
    // Neighbours are 0.2 radians apart, or about 2 units along the circle.
    float a = 0.2f * i;
    p.push_back(C3Vector(10 * std::cos(a), 10 * std::sin(a), 3));
  }
  return p;
}

// Rows 0 to 2 hold the frame's forward, side and up directions, row 3 its position.
C3Vector Row(const C34Matrix& m, int r) {
  switch (r) {
    case 0:  return C3Vector(m.a0, m.a1, m.a2);
    case 1:  return C3Vector(m.b0, m.b1, m.b2);
    case 2:  return C3Vector(m.c0, m.c1, m.c2);
    default: return C3Vector(m.d0, m.d1, m.d2);
  }
}

}  // namespace

TEST(QuillanSpline, BezierPointCounts) {
  struct Row {
    uint32_t count;
    bool     accepted;
    uint32_t points, segments;
  };
  // n Bezier segments share their end points and need 3n + 1 points. One spare point is dropped (5
  // becomes 4, 8 becomes 7), but 6 is refused, not cut back to 4, being one short of two segments.
  const Row rows[] = {{4, true, 4, 1}, {5, true, 4, 1}, {7, true, 7, 2}, {8, true, 7, 2},
                      {6, false, 0, 0}, {3, false, 0, 0}, {2, false, 0, 0}, {0, false, 0, 0}};
  std::vector<C3Vector> pts = Line(8, C3Vector(1, 0, 0));
  for (const Row& r : rows) {
    // A new capture for each row keeps its report count separate. A refused count is reported and
    // returned as false; the process goes on.
    ReportCapture capture;
    C3SplineBezier s;
    EXPECT_EQ(s.SetPoints(pts.data(), r.count), r.accepted) << r.count;
    EXPECT_EQ(s.PointCount(), r.points) << r.count;
    EXPECT_EQ(s.SegmentCount(), r.segments) << r.count;
    EXPECT_EQ(capture.Count(YERR_ASSERTION), r.accepted ? 0u : 1u) << r.count;
  }
  ReportCapture capture;
  C3SplineBezier s;
  s.SetPoints(pts.data(), 6);
  ASSERT_EQ(capture.Reports().size(), 1u);
  EXPECT_EQ(capture.Reports()[0].text, "nPoints <= count");
}

TEST(QuillanSpline, CatmullRomPointCounts) {
  std::vector<C3Vector> pts = Line(6, C3Vector(0, 2, 0));
  ReportCapture capture;
  C3SplineCatmullRom s;
  EXPECT_TRUE(s.SetPoints(pts.data(), 4));
  EXPECT_EQ(s.SegmentCount(), 1u);
  EXPECT_TRUE(s.SetPoints(pts.data(), 6));
  // Every run of four neighbouring points makes a segment, so 6 points give 6 - 3 = 3.
  EXPECT_EQ(s.SegmentCount(), 3u);
  EXPECT_EQ(s.PointCount(), 6u);
  EXPECT_EQ(capture.Count(YERR_ASSERTION), 0u);
  // A refused count leaves the spline empty, and sampling then writes nothing.
  EXPECT_FALSE(s.SetPoints(pts.data(), 3));
  ASSERT_EQ(capture.Reports().size(), 1u);
  EXPECT_EQ(capture.Reports()[0].text, "count > 3");
  EXPECT_EQ(s.PointCount(), 0u);
  EXPECT_EQ(s.SegmentCount(), 0u);
  EXPECT_EQ(s.Length(), 0.0f);
  // The sevens are markers: a sampling call that wrote anything would replace them.
  C3Vector  out(7, 7, 7);
  C34Matrix frame;
  frame.d0 = 7;
  // Covers t below, at, inside and above the range, each in both modes.
  for (float t : {-1.0f, 0.0f, 0.5f, 1.0f, 2.0f})
    for (uint32_t mode : {0u, 1u}) {
      s.Position(t, out, mode);
      s.Velocity(t, out, mode);
      s.PositionUniform(t, out);
      s.VelocityByArcLength(t, out);
    }
  s.Frame(0.5f, frame, SPLINE_ARCLENGTH);
  EXPECT_EQ(out, C3Vector(7, 7, 7));
  EXPECT_EQ(frame.d0, 7.0f);
  EXPECT_FALSE(s.SetPoints(nullptr, 5));
}

TEST(QuillanSpline, CatmullRomEndsAndInnerSegment) {
  const C3Vector pts[4] = {{0, 0, 0}, {1, 1, 0}, {3, 1, 0}, {4, 0, 0}};
  C3SplineCatmullRom s;
  ASSERT_TRUE(s.SetPoints(pts, 4));
  C3Vector out;
  // At exactly t = 0 and t = 1 the outer control points are returned, although the curve itself
  // runs only between the inner ones. The position therefore jumps from pts[0] to pts[1] just
  // after 0.
  s.Position(0.0f, out, SPLINE_UNIFORM);
  EXPECT_EQ(out, pts[0]);
  s.Position(1.0f, out, SPLINE_ARCLENGTH);
  EXPECT_EQ(out, pts[3]);
  // Inside, the one segment runs from the second point to the third.
  s.Position(1e-6f, out, SPLINE_UNIFORM);
  ExpectNear(out, pts[1], 1e-4f);
  s.Position(0.999999f, out, SPLINE_UNIFORM);
  ExpectNear(out, pts[2], 1e-4f);
  s.Position(0.5f, out, SPLINE_UNIFORM);
  // The midpoint is (-P0 + 9 P1 + 9 P2 - P3) / 16: x = (9 + 27 - 4) / 16 = 2 and y = 18 / 16 =
  // 1.125.
  ExpectNear(out, C3Vector(2, 1.125f, 0));
  s.Position(0.5f, out, 2);   // unknown mode: nothing written
  ExpectNear(out, C3Vector(2, 1.125f, 0));
}

TEST(QuillanSpline, StraightCatmullRomByArcLength) {
  std::vector<C3Vector> pts = Line(4, C3Vector(2, 0, 0), C3Vector(1, 5, 0));
  C3SplineCatmullRom s(0);
  ASSERT_TRUE(s.SetPoints(pts.data(), 4));
  C3Vector out;
  s.Position(0.5f, out, SPLINE_ARCLENGTH);
  ExpectNear(out, (pts[1] + pts[2]) * 0.5f);
  std::vector<C3Vector> more = Line(7, C3Vector(0, 0, 1));
  ASSERT_TRUE(s.SetPoints(more.data(), 7));   // four equal segments from z 1 to z 5
  EXPECT_NEAR(s.Length(), 4.0f, 1e-4f);
  s.Position(0.5f, out, SPLINE_ARCLENGTH);
  ExpectNear(out, C3Vector(0, 0, 3), 1e-4f);
  // 0.3 of the length 4 is 1.2, counted from the curve's start at z = 1, hence 2.2.
  s.Position(0.3f, out, SPLINE_ARCLENGTH);
  ExpectNear(out, C3Vector(0, 0, 2.2f), 1e-4f);
}

TEST(QuillanSpline, StraightBezierLength) {
  std::vector<C3Vector> pts = Line(4, C3Vector(1, 2, 2));   // end points 9 apart
  C3SplineBezier s;
  ASSERT_TRUE(s.SetPoints(pts.data(), 4));
  EXPECT_NEAR(s.SegmentLength(0), 9.0f, 1e-4f);
  EXPECT_NEAR(s.Length(), 9.0f, 1e-4f);
  C3Vector out;
  s.Position(0.5f, out, SPLINE_ARCLENGTH);
  // Evenly spaced control points make the Bezier move at constant speed, so half the length is 1.5
  // steps of (1, 2, 2).
  ExpectNear(out, C3Vector(1.5f, 3, 3), 1e-4f);
}

TEST(QuillanSpline, UniformVelocityAtTheEnd) {
  std::vector<C3Vector> arc = Arc(7);
  C3SplineBezier b;
  ASSERT_TRUE(b.SetPoints(arc.data(), 7));
  C3Vector v;
  // t = 1 has to resolve to u = 1 of the last segment, since there is no segment after it. The
  // velocity is per segment parameter u, with no factor for the number of segments.
  b.Velocity(1.0f, v, SPLINE_UNIFORM);
  // Bezier velocity at u = 1 is 3 (P3 - P2) of the last segment.
  ExpectNear(v, (arc[6] - arc[5]) * 3.0f, 1e-4f);
  b.Velocity(5.0f, v, SPLINE_UNIFORM);   // clamped
  ExpectNear(v, (arc[6] - arc[5]) * 3.0f, 1e-4f);
  b.Velocity(-1.0f, v, SPLINE_UNIFORM);
  ExpectNear(v, (arc[1] - arc[0]) * 3.0f, 1e-4f);

  C3SplineCatmullRom c;
  ASSERT_TRUE(c.SetPoints(arc.data(), 7));
  c.Velocity(1.0f, v, SPLINE_UNIFORM);
  // Catmull-Rom velocity at u = 1 of segment 3: (P6 - P4) / 2.
  ExpectNear(v, (arc[6] - arc[4]) * 0.5f, 1e-4f);
}

TEST(QuillanSpline, FramesOnAHorizontalCurve) {
  std::vector<C3Vector> arc = Arc(10);
  C3SplineCatmullRom c;
  C3SplineBezier     b;
  ASSERT_TRUE(c.SetPoints(arc.data(), 10));
  ASSERT_TRUE(b.SetPoints(arc.data(), 10));
  // Ten points suit both kinds: seven Catmull-Rom segments, or three Bezier segments (3 * 3 + 1).
  for (C3Spline* s : {static_cast<C3Spline*>(&c), static_cast<C3Spline*>(&b)})
    for (float t : {0.0f, 0.1f, 0.45f, 0.8f, 1.0f}) {
      C34Matrix f;
      s->Frame(t, f, SPLINE_ARCLENGTH);
      for (int r = 0; r < 3; ++r)
        EXPECT_NEAR(Row(f, r).Mag(), 1.0f, 1e-5f) << t << " row " << r;
      EXPECT_NEAR(C3Vector::Dot(Row(f, 0), Row(f, 1)), 0.0f, 1e-5f);
      EXPECT_NEAR(C3Vector::Dot(Row(f, 0), Row(f, 2)), 0.0f, 1e-5f);
      EXPECT_NEAR(C3Vector::Dot(Row(f, 1), Row(f, 2)), 0.0f, 1e-5f);
      EXPECT_NEAR(f.c2, 1.0f, 1e-5f);   // up is up on a level curve
      EXPECT_NEAR(f.d2, 3.0f, 1e-4f);
      // The distance from the origin is sqrt(100 + 9), about 10.44, as the circle lies at height
      // 3.
      EXPECT_NEAR(Row(f, 3).Mag(), std::hypot(10.0f, 3.0f), 0.2f);   // Bezier passes inside
    }
}

TEST(QuillanSpline, VerticalCatmullRomFrameHasNoSide) {
  std::vector<C3Vector> up = Line(5, C3Vector(0, 0, 1));
  for (uint32_t smooth : {0u, 1u}) {
    C3SplineCatmullRom s(smooth);
    ASSERT_TRUE(s.SetPoints(up.data(), 5));
    C34Matrix f;
    s.Frame(0.5f, f, SPLINE_ARCLENGTH);
    // Forward is parallel to the world's up, so their cross product is zero, and so are the side
    // and up rows derived from it. A caller must not treat such a frame as a rotation.
    EXPECT_EQ(Row(f, 0), C3Vector(0, 0, 1));
    EXPECT_EQ(Row(f, 1), C3Vector(0, 0, 0));
    EXPECT_EQ(Row(f, 2), C3Vector(0, 0, 0));
    ExpectNear(Row(f, 3), C3Vector(0, 0, 2));
  }
  C3SplineBezier b;   // the same for the Bezier kind here: a zero side, never a NaN
  ASSERT_TRUE(b.SetPoints(up.data(), 4));
  C34Matrix f;
  b.Frame(0.5f, f, SPLINE_ARCLENGTH);
  EXPECT_EQ(Row(f, 1), C3Vector(0, 0, 0));
}

TEST(QuillanSpline, FrameKeepsTheCallersForwardWithoutVelocity) {
  const C3Vector same[4] = {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}};
  C3SplineBezier b;
  ASSERT_TRUE(b.SetPoints(same, 4));
  C34Matrix f;
  // With no velocity, Frame takes its direction from the row already in the matrix, so the caller
  // must fill it in first. Side is then up cross forward: (0, 0, 1) x (1, 0, 0) = (0, 1, 0).
  f.a0 = 1, f.a1 = 0, f.a2 = 0;
  b.Frame(0.5f, f, SPLINE_ARCLENGTH);
  EXPECT_EQ(Row(f, 0), C3Vector(1, 0, 0));
  EXPECT_EQ(Row(f, 1), C3Vector(0, 1, 0));
  EXPECT_EQ(Row(f, 3), C3Vector(1, 1, 1));
}

TEST(QuillanSplineDeathTest, UniformFrameIsNotSupported) {
  std::vector<C3Vector> pts = Line(4, C3Vector(1, 0, 0));
  C3SplineCatmullRom s;
  // The points are valid, so the mode alone ends the process. Position accepts this same mode.
  ASSERT_TRUE(s.SetPoints(pts.data(), 4));
  C34Matrix f;
  EXPECT_DEATH(s.Frame(0.5f, f, SPLINE_UNIFORM), "0");
}

TEST(QuillanSpline, ZeroLengthSegmentsAreSkipped) {
  // Four equal points in a row: the segment between the middle two has no length (lengths
  // follow the Catmull-Rom curve even with straight lines drawn).
  const C3Vector pts[8] = {{-2, 0, 0}, {-1, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
  C3SplineCatmullRom s(0);
  ASSERT_TRUE(s.SetPoints(pts, 8));
  ASSERT_EQ(s.SegmentCount(), 5u);
  // Segment 2 uses points 2 to 5, all at the origin.
  EXPECT_EQ(s.SegmentLength(2), 0.0f);
  // 1/1024 is a power of two, so t accumulates without rounding and the loop stops just short of
  // 1.
  for (float t = 1.0f / 1024; t < 1.0f; t += 1.0f / 1024) {   // inside: the ends are the end points
    C3Vector p, v;
    C34Matrix f;
    s.Position(t, p, SPLINE_ARCLENGTH);
    s.Velocity(t, v, SPLINE_ARCLENGTH);
    s.Frame(t, f, SPLINE_ARCLENGTH);
    ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(v.x) && std::isfinite(f.a0)) << t;
    // The curve runs from the second point, x = -1, to the last but one, x = 1.
    ASSERT_TRUE(p.x >= -1.0f && p.x <= 1.0f) << t;
  }
  C3Vector p;
  // All points equal: no length at all, still no division by zero.
  const C3Vector same[5] = {};
  ASSERT_TRUE(s.SetPoints(same, 5));
  s.Position(0.5f, p, SPLINE_ARCLENGTH);
  EXPECT_EQ(p, C3Vector(0, 0, 0));
}

TEST(QuillanSpline, ManySegmentsUnderTheUniformParameter) {
  std::vector<C3Vector> pts = Line(1003, C3Vector(1, 0, 0));   // 1000 segments
  C3SplineCatmullRom s(0);
  ASSERT_TRUE(s.SetPoints(pts.data(), 1003));
  C3Vector out;
  s.Position(0.7505f, out, SPLINE_UNIFORM);
  // 0.7505 * 1000 = 750.5 selects segment 750 at u = 0.5. That segment starts at point 751, hence
  // 751.5.
  EXPECT_NEAR(out.x, 751.5f, 1e-2f);
  s.Velocity(1.0f, out, SPLINE_UNIFORM);
  ExpectNear(out, C3Vector(1, 0, 0), 1e-4f);
}

TEST(QuillanSpline, SetPointRecomputes) {
  std::vector<C3Vector> pts = Line(4, C3Vector(1, 0, 0));
  C3SplineBezier s;
  ASSERT_TRUE(s.SetPoints(pts.data(), 4));
  EXPECT_NEAR(s.Length(), 3.0f, 1e-4f);
  s.SetPoint(3, C3Vector(6, 0, 0));
  EXPECT_EQ(s.Point(3), C3Vector(6, 0, 0));
  // Moving the last point keeps the curve on the x axis but doubles its span from 3 to 6; a stale
  // length would still read 3.
  EXPECT_GT(s.Length(), 5.9f);
  ReportCapture capture;
  s.SetPoint(4, C3Vector(9, 9, 9));   // past the end: the array's report, nothing stored
  ASSERT_EQ(capture.Count(YERR_INDEX), 1u);
  // Index 4 is the first one past the four stored points.
  EXPECT_EQ(capture.Reports()[0].text, "index (0x00000004), array size (0x00000004)");
  EXPECT_EQ(s.PointCount(), 4u);
  EXPECT_EQ(s.Point(3), C3Vector(6, 0, 0));
}

TEST(QuillanSpline, CatmullRomCurvatureOfACircle) {
  std::vector<C3Vector> arc = Arc(8);
  C3SplineCatmullRom s;
  ASSERT_TRUE(s.SetPoints(arc.data(), 8));
  C3Vector k(0, 0, 0);
  // The result is the radius, 10, and not its inverse, 0.1. The sign depends on the direction of
  // turn, and the spline only approximates the circle, hence the absolute value and the wide
  // tolerance.
  s.Curvature(0.5f, k);
  // In the plane z = 3 the cross product has only a z component: |v|^3 / (v x w).z ~ the radius.
  EXPECT_NEAR(std::fabs(k.z), 10.0f, 0.5f);
}
