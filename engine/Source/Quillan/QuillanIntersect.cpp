/*
 * Geometric queries on rays, points, segments, triangles, cones, spheres and boxes, plus the
 * squared distance from a point to a triangle. Each query works from its arguments alone and keeps
 * no state between calls. Most reject early on cheap terms and put off divisions and roots until a
 * hit is likely. The triangle-against-triangle test drops one axis and finishes with the 2-D
 * helpers, while the distance code runs in double. Hit outputs are optional pointers; the cone and
 * 2-D segment tests can write theirs and still return false, so read them after a true result.
 */
#include "Quillan/QuillanIntersect.h"

#include <cfloat>
#include <cmath>

namespace NQuillan {

using namespace NIntersectDetail;

namespace {

// Compared with a determinant that grows with the edge lengths and the ray direction's length, so
// it is not an angle or a distance.
constexpr float kTriangleEpsilon = 0.000001f;
constexpr double kConeEpsilon    = 0.000001;
constexpr float kSegmentsParallel = 0.001f;

// The conditions are tested again after the asserts, so bad arguments give false wherever
// execution continues past an assert.
bool PolygonArgsValid(const void* polygon, uint32_t axis) {
  YASSERTTEXT(axis <= C3AXIS_Z, "axis <= C3Vector::C3AXIS_Z");
  YASSERT(polygon);
  return axis <= C3AXIS_Z && polygon;
}

// ---- facet-facet helpers over 2-D points ------------------------------------------------------
// Segment v0-v1 against the edge u0-u1.
bool EdgeCrossesEdge(Point2 v0, Point2 v1, Point2 u0, Point2 u1) {
  // Solves v0 + s (v1 - v0) = u0 + t (u1 - u0) by Cramer's rule: s = d / f and t = e / f. For
  // (0,0)-(2,0) against (1,-1)-(1,1), f = 4, d = 2 and e = 2, so both meet at their middles.
  float ax = v1.u - v0.u, ay = v1.v - v0.v;
  float bx = u0.u - u1.u, by = u0.v - u1.v;
  float cx = v0.u - u0.u, cy = v0.v - u0.v;
  float f = ay * bx - ax * by;
  float d = by * cx - bx * cy;
  // Checks 0 <= d / f <= 1 without dividing, which is why the bounds swap when f is negative. End
  // points count as crossing; parallel segments have f = 0 and fail both branches, even when they
  // overlap.
  if (!((f > 0.0f && d >= 0.0f && d <= f) || (f < 0.0f && d >= f && d <= 0.0f)))
    return false;
  float e = ax * cy - ay * cx;
  return f > 0.0f ? (e >= 0.0f && e <= f) : (e >= f && e <= 0.0f);
}

bool EdgeCrossesTriangle(Point2 v0, Point2 v1, const Point2 u[3]) {
  return EdgeCrossesEdge(v0, v1, u[0], u[1]) || EdgeCrossesEdge(v0, v1, u[1], u[2]) ||
         EdgeCrossesEdge(v0, v1, u[2], u[0]);
}

// Points on an edge count as inside.
bool PointInTriangle2(Point2 p, const Point2 u[3]) {
  // The sign of s[i] tells which side of edge i the point is on. It flips with the winding, so the
  // signs are compared with each other instead of with a fixed sign.
  float s[3];
  for (int i = 0; i < 3; ++i) {
    Point2 a = u[i], b = u[(i + 1) % 3];
    s[i] = (b.v - a.v) * (p.u - a.u) - (b.u - a.u) * (p.v - a.v);
  }
  return s[0] * s[1] >= 0.0f && s[0] * s[2] >= 0.0f;
}

// Dropping the axis of the largest normal component keeps the projected triangle as large as
// possible. Ties avoid X: (1, 1, 0) drops Y and (1, 0, 1) drops Z.
uint32_t DroppedAxisOf(const C3Vector& n) {
  float x = std::fabs(n.x), y = std::fabs(n.y), z = std::fabs(n.z);
  if (x > y && x > z)
    return C3AXIS_X;
  return z > y ? C3AXIS_Z : C3AXIS_Y;
}

bool CoplanarTrianglesMeet(const Point2 a[3], const Point2 b[3]) {
  for (int i = 0; i < 3; ++i)
    if (EdgeCrossesTriangle(a[i], a[(i + 1) % 3], b))
      return true;
  // With no edges crossing, one triangle holds the other completely or they are apart, so one
  // corner of each decides.
  return PointInTriangle2(a[0], b) || PointInTriangle2(b[0], a);
}

}  // namespace

// ---- rays ----------------------------------------------------------------------------------------
bool IntersectRaySphere(const CRay& ray, const CBoundingSphere& sphere, float* t, C3Vector* hit) {
  // The ray direction must have unit length: s is then the distance along the ray to the point
  // nearest the centre.
  C3Vector l  = sphere.centre - ray.origin;
  float    s  = C3Vector::Dot(l, ray.direction);
  float    l2 = C3Vector::Dot(l, l);
  float    r2 = sphere.radius * sphere.radius;
  // The origin is outside and the centre lies behind it, so the sphere cannot be ahead.
  if (s < 0.0f && l2 > r2)
    return false;
  // By Pythagoras, the squared distance from the centre to the ray's line.
  float m2 = l2 - s * s;
  if (m2 > r2)
    return false;
  // hit is computed from *t, so it is filled only when t is given too.
  if (!t)
    return true;
  // Half the chord length. An origin outside takes the near root, one inside takes the far root:
  // radius 3 with the centre 5 ahead gives t = 2, and starting at the centre gives t = 3.
  float q = CMath::sqrt(r2 - m2);
  *t = r2 < l2 ? s - q : s + q;
  if (hit)
    *hit = ray.origin + ray.direction * *t;
  return true;
}

bool IntersectRayTriangle(const CRay& ray, const C3Vector* verts, float* t, C2Vector* uv) {
  YASSERT(verts);
  if (!verts)
    return false;
  // Moller-Trumbore: solves origin + t * direction = verts[0] + u * e1 + v * e2. Both faces are
  // accepted. The sign of t is not tested, so a triangle behind the origin is reported with a
  // negative t.
  C3Vector e1  = verts[1] - verts[0];
  C3Vector e2  = verts[2] - verts[0];
  C3Vector p   = C3Vector::Cross(ray.direction, e2);
  float    det = C3Vector::Dot(e1, p);
  // A determinant near zero means the ray runs parallel to the triangle's plane or the triangle
  // has next to no area; the division below would blow up.
  if (det > -kTriangleEpsilon && det < kTriangleEpsilon)
    return false;
  float    inv = 1.0f / det;
  C3Vector s   = ray.origin - verts[0];
  float    u   = C3Vector::Dot(s, p) * inv;
  if (u < 0.0f || u > 1.0f)
    return false;
  C3Vector q = C3Vector::Cross(s, e1);
  float    v = C3Vector::Dot(ray.direction, q) * inv;
  // u and v weigh corners 1 and 2; u + v > 1 lies beyond the edge opposite corner 0.
  if (v < 0.0f || u + v > 1.0f)
    return false;
  if (t) *t = C3Vector::Dot(e2, q) * inv;
  if (uv) *uv = C2Vector(u, v);
  return true;
}

bool IntersectRayTriangle(const C3Vector& origin, const C3Vector& direction, const C3Vector& corner0,
                          const C3Vector& corner1, const C3Vector& corner2, float* t) {
  C3Vector e1  = corner1 - corner0;
  C3Vector e2  = corner2 - corner0;
  C3Vector p   = C3Vector::Cross(direction, e2);
  float    det = C3Vector::Dot(e1, p);
  C3Vector s   = origin - corner0;
  float    u   = C3Vector::Dot(s, p);
  C3Vector q   = C3Vector::Cross(s, e1);
  float    v   = C3Vector::Dot(direction, q);
  // u and v are still scaled by det, so they are compared with det rather than 1, and every
  // comparison turns round when det is negative. With det = -2, u = -0.5 and v = -1 the true
  // weights are 0.25 and 0.5, a hit.
  if (det > kTriangleEpsilon) {
    if (u < 0.0f || u > det || v < 0.0f || u + v > det)
      return false;
  } else if (det < -kTriangleEpsilon) {
    if (u > 0.0f || u < det || v > 0.0f || u + v < det)
      return false;
  } else {
    return false;
  }
  if (t)
    *t = C3Vector::Dot(e2, q) / det;
  return true;
}

bool IntersectRayTriangleFront(const CRay& ray, const C3Vector* verts, float* t, C2Vector* uv) {
  YASSERT(verts);
  if (!verts)
    return false;
  C3Vector e1  = verts[1] - verts[0];
  C3Vector e2  = verts[2] - verts[0];
  C3Vector p   = C3Vector::Cross(ray.direction, e2);
  float    det = C3Vector::Dot(e1, p);
  // det is positive when the direction runs against Cross(e1, e2), so triangles seen from the
  // other side are dropped along with parallel ones.
  if (det < kTriangleEpsilon)
    return false;
  C3Vector s = ray.origin - verts[0];
  float    u = C3Vector::Dot(s, p);
  if (u < 0.0f || u > det)
    return false;
  C3Vector q = C3Vector::Cross(s, e1);
  float    v = C3Vector::Dot(ray.direction, q);
  if (v < 0.0f || u + v > det)
    return false;
  // A plain yes or no never needs the division.
  if (!t && !uv)
    return true;
  float inv = 1.0f / det;
  if (t) *t = C3Vector::Dot(e2, q) * inv;
  if (uv) *uv = C2Vector(u * inv, v * inv);
  return true;
}

// Quadratic c2 t^2 + 2 c1 t + c0 = 0 of the double cone, in double (the roots lose half their
// digits in float near tangency).
bool IntersectRayCone(const CRay& ray, const CCone& cone, float* t, C3Vector* hit) {
  // With a unit axis, surface points p satisfy (p . axis)^2 = cos^2 |p|^2 measured from the apex.
  // Putting the ray in for p gives the coefficients below; c0 is positive when the origin is
  // inside the double cone.
  C3Vector e  = ray.origin - cone.apex;
  double   k  = static_cast<double>(cone.cosHalfAngle) * cone.cosHalfAngle;
  double   da = C3Vector::Dot(ray.direction, cone.axis);
  double   ea = C3Vector::Dot(e, cone.axis);
  double   c2 = da * da - k * C3Vector::Dot(ray.direction, ray.direction);
  double   c1 = da * ea - k * C3Vector::Dot(e, ray.direction);
  double   c0 = ea * ea - k * C3Vector::Dot(e, e);
  double   u;
  // The ray runs parallel to a line on the surface, so the quadratic term vanishes and the
  // equation is linear. If the linear term vanishes too, the constant alone tells whether the
  // origin is on the surface.
  if (std::fabs(c2) < kConeEpsilon) {
    if (std::fabs(c1) < kConeEpsilon) {
      if (std::fabs(c0) >= kConeEpsilon)
        return false;
      if (t) *t = 0.0f;
      if (hit) *hit = ray.origin;
      return true;
    }
    u = -c0 / (2.0 * c1);
  } else {
    // A quarter of the usual discriminant, because the middle coefficient is 2 c1.
    double delta = c1 * c1 - c0 * c2;
    if (delta < 0.0)
      return false;
    if (delta == 0.0) {
      u = -c1 / c2;
    } else {
      double root = std::sqrt(delta);
      double t1   = (-c1 - root) / c2;
      double t2   = (-c1 + root) / c2;
      // Takes the smallest root that is not negative. Both need checking since a negative c2
      // reverses their order: apex at 0, axis z, cos^2 = 0.5, origin (-2, 0, 1) and direction x
      // give t1 = 3 and t2 = 1, so u = 1.
      u = t1 >= 0.0 ? t1 : FLT_MAX;
      if (t2 >= 0.0 && t2 < u)
        u = t2;
    }
  }
  float    tf = static_cast<float>(u);
  C3Vector p  = ray.origin + ray.direction * tf;
  if (t) *t = tf;
  if (hit) *hit = p;
  // The equation describes both halves of a double cone; a height of 0 or less is the apex or the
  // mirrored half.
  float h = C3Vector::Dot(p - cone.apex, cone.axis);
  if (h <= 0.0f)
    return false;
  // No root ahead leaves the far sentinel: only a ray that starts inside the opening meets the
  // cone there (otherwise a ray leaving the cone would pass).
  if (u == FLT_MAX && ea * ea < k * C3Vector::Dot(e, e))
    return false;
  // A length of 0 stands for a cone without an end.
  return cone.length == 0.0f || h < cone.length;
}

// ---- points --------------------------------------------------------------------------------------
bool PointInPolygon(const C3Vector& point, const C3Vector* polygon, uint32_t count, uint32_t axis) {
  if (!PolygonArgsValid(polygon, axis) || count == 0)
    return false;
  // The lambda maps a corner number to its position, which lets indexed and plain polygons share
  // one crossing test.
  return Crossings(point, count, axis, [polygon](uint32_t k) -> const C3Vector& { return polygon[k]; });
}

// count is the number of indices, not of vertices; the index values themselves are not
// range-checked.
bool PointInPolygon(const C3Vector& point, const C3Vector* polygon, const uint16_t* indices, uint32_t count,
                    uint32_t axis) {
  YASSERT(indices);
  if (!PolygonArgsValid(polygon, axis) || !indices || count == 0)
    return false;
  return Crossings(point, count, axis,
                   [polygon, indices](uint32_t k) -> const C3Vector& { return polygon[indices[k]]; });
}

bool PointInPolygon(const C3Vector& point, const C3Vector* polygon, const uint32_t* indices, uint32_t count,
                    uint32_t axis) {
  YASSERT(indices);
  if (!PolygonArgsValid(polygon, axis) || !indices || count == 0)
    return false;
  return Crossings(point, count, axis,
                   [polygon, indices](uint32_t k) -> const C3Vector& { return polygon[indices[k]]; });
}

bool PointInCone(const C3Vector& point, const CCone& cone) {
  C3Vector d = point - cone.apex;
  float    h = C3Vector::Dot(d, cone.axis);
  // Compares squares to spare a root: with cos^2 = 0.5, a squared distance of 5 and h = 1, 2.5 > 1
  // puts the point outside.
  if (d.SquaredMag() * cone.cosHalfAngle * cone.cosHalfAngle > h * h)
    return false;
  return cone.length == 0.0f || h <= cone.length;
}

// ---- shapes --------------------------------------------------------------------------------------
bool IntersectAaBoxSphereXY(const CAaBox& box, const CBoundingSphere& sphere, uint32_t mode) {
  if (mode > BOXSPHERE_SOLID_SOLID) {
    YASSERT(0);
    return false;
  }
  // Works in x and y alone. dmin becomes the squared distance from the centre to the nearest point
  // of the rectangle, and dmax that to its farthest corner.
  float r = sphere.radius, r2 = r * r;
  float dmin = 0.0f, dmax = 0.0f;
  // Set when the centre is outside the rectangle on some axis or, in the hollow-box modes, within
  // a radius of a side. It stays false for a circle floating free inside, which touches no side.
  bool  face = false;
  for (uint32_t i = 0; i < 2; ++i) {
    float c = sphere.centre[i], lo = box.min[i], hi = box.max[i];
    float a = (c - lo) * (c - lo);
    float b = (c - hi) * (c - hi);
    dmax += a > b ? a : b;
    if (c < lo) {
      face = true;
      dmin += a;
    } else if (c > hi) {
      face = true;
      dmin += b;
    } else if (mode == BOXSPHERE_HOLLOW_HOLLOW) {
      face = face || (a < b ? a : b) <= r2;
    } else if (mode == BOXSPHERE_HOLLOW_SOLID) {
      face = face || c - lo <= r || hi - c <= r;
    }
  }
  // A hollow sphere needs r2 between dmin and dmax, since a larger one swallows the box without
  // touching it. For a box 0..10 with centre (5, 5) and radius 2, dmin = 0 and dmax = 50: both
  // solid-box modes say yes, both hollow-box modes no.
  switch (mode) {
    case BOXSPHERE_HOLLOW_HOLLOW: return face && dmin <= r2 && r2 <= dmax;
    case BOXSPHERE_HOLLOW_SOLID:  return face && dmin <= r2;
    case BOXSPHERE_SOLID_HOLLOW:  return dmin <= r2 && r2 <= dmax;
    default:                      return dmin <= r2;
  }
}

bool IntersectObbObb(const CObBox& a, const CObBox& b) {
  // Separating axis test: two boxes are apart exactly when their projections are disjoint on one
  // of 15 axes, three from each box and nine cross products. The box axes must be orthonormal. r
  // expresses B's axes in A's frame and t the offset between the centres.
  float r[3][3], ar[3][3], t[3];
  C3Vector d = b.centre - a.centre;
  for (int i = 0; i < 3; ++i) {
    t[i] = C3Vector::Dot(d, a.axis[i]);
    for (int j = 0; j < 3; ++j) {
      r[i][j]  = C3Vector::Dot(a.axis[i], b.axis[j]);
      ar[i][j] = std::fabs(r[i][j]);
    }
  }
  const C3Vector& ea = a.extents;
  const C3Vector& eb = b.extents;
  for (uint32_t i = 0; i < 3; ++i) {
    float rb = eb.x * ar[i][0] + eb.y * ar[i][1] + eb.z * ar[i][2];
    // Strict, so touching boxes intersect. Aligned boxes with half sizes 1 and centres 3 apart
    // give 1 + 1 < 3 and are separate.
    if (ea[i] + rb < std::fabs(t[i]))
      return false;
  }
  for (uint32_t j = 0; j < 3; ++j) {
    float ra = ea.x * ar[0][j] + ea.y * ar[1][j] + ea.z * ar[2][j];
    if (ra + eb[j] < std::fabs(C3Vector::Dot(d, b.axis[j])))
      return false;
  }
  for (uint32_t i = 0; i < 3; ++i) {
    uint32_t i1 = (i + 1) % 3, i2 = (i + 2) % 3;
    for (uint32_t j = 0; j < 3; ++j) {
      uint32_t j1 = (j + 1) % 3, j2 = (j + 2) % 3;
      // On the axis a.axis[i] x b.axis[j], A's own axis i projects to nothing and its other two
      // swap their entries of r, hence the crossed i1 and i2; B's terms follow the same pattern.
      float ra = ea[i1] * ar[i2][j] + ea[i2] * ar[i1][j];
      float rb = eb[j1] * ar[i][j2] + eb[j2] * ar[i][j1];
      if (ra + rb < std::fabs(t[i2] * r[i1][j] - t[i1] * r[i2][j]))
        return false;
    }
  }
  return true;
}

bool IntersectSegments2D(const C2Vector& p1, const C2Vector& p2, const C2Vector& p3, const C2Vector& p4,
                         C2Vector* out) {
  // The cross product of the two directions, up to sign; near zero the segments are parallel or
  // very short, and out is left untouched.
  float den = (p1.y - p2.y) * p3.x + (p3.y - p4.y) * p2.x + (p2.y - p1.y) * p4.x + (p4.y - p3.y) * p1.x;
  if (std::fabs(den) < kSegmentsParallel)
    return false;
  float s = ((p4.y - p3.y) * p1.x + p3.x * (p1.y - p4.y) + p4.x * (p3.y - p1.y)) / den;
  // Written before the range checks, so out receives the crossing of the infinite lines even when
  // the segments stop short of it.
  if (out)
    *out = p1 + (p2 - p1) * s;
  if (s < 0.0f || s > 1.0f)
    return false;
  // The position along p3-p4, as s is along p1-p2. For (0,0)-(2,0) and (1,-1)-(1,1), den = -4 and
  // both come to 0.5.
  float u = -(p1.x * (p3.y - p2.y) + p2.x * (p1.y - p3.y) + p3.x * (p2.y - p1.y)) / den;
  return u >= 0.0f && u <= 1.0f;
}

bool IntersectFacetFacet(const CFacet& a, const CFacet& b) {
  float d[3];
  int   cls[3];   // 1 front, -1 back, 0 on B's plane
  for (int i = 0; i < 3; ++i) {
    d[i]   = b.plane.Distance(a.vertex[i]);
    // The tolerance band keeps rounding noise from giving a corner lying on the plane a side.
    cls[i] = d[i] > kOnPlane ? 1 : d[i] < -kOnPlane ? -1 : 0;
  }
  if (cls[0] == 0 && cls[1] == 0 && cls[2] == 0) {
    uint32_t axis = DroppedAxisOf(a.plane.normal);
    Point2   pa[3], pb[3];
    for (int i = 0; i < 3; ++i) {
      pa[i] = Project(a.vertex[i], axis);
      pb[i] = Project(b.vertex[i], axis);
    }
    return CoplanarTrianglesMeet(pa, pb);
  }
  // All corners of A are strictly on one side of B's plane, so the triangles cannot meet.
  if (cls[0] == cls[1] && cls[1] == cls[2])
    return false;

  C3Vector crossing[2];
  int      found = 0;
  for (int i = 0; i < 3 && found < 2; ++i) {
    int n = (i + 1) % 3;
    if (cls[i] == cls[n])
      continue;
    // Linear interpolation to distance 0: distances 3 and -1 give 0.75 of the way. Corners of
    // different classes have different distances, so the divisor is not 0.
    crossing[found++] = a.vertex[i] + (a.vertex[n] - a.vertex[i]) * (d[i] / (d[i] - d[n]));
  }
  if (found == 1)
    crossing[1] = crossing[0];
  // The segment lies in B's plane: test it in B's own projection (A's could flatten B to a line
  // when the two stand across each other).
  uint32_t axis = DroppedAxisOf(b.plane.normal);
  Point2   pb[3];
  for (int i = 0; i < 3; ++i)
    pb[i] = Project(b.vertex[i], axis);
  Point2 s0 = Project(crossing[0], axis), s1 = Project(crossing[1], axis);
  // A segment that crosses no edge of B is wholly inside or wholly outside, so testing one end is
  // enough.
  return EdgeCrossesTriangle(s0, s1, pb) || PointInTriangle2(s0, pb);
}

// ---- distances ---------------------------------------------------------------------------------
namespace {
// Double precision, because the distance code subtracts nearly equal products for thin triangles.
struct DVec {
  double x, y, z;
};
DVec   D(const C3Vector& v) { return {v.x, v.y, v.z}; }
DVec   Sub(const DVec& a, const DVec& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
double Dot(const DVec& a, const DVec& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Squared distance from p to the segment a .. a + e.
double SqrDistPointSegment(const DVec& p, const DVec& a, const DVec& e) {
  DVec   w  = Sub(p, a);
  double ee = Dot(e, e);
  // The projection onto the segment, clamped to its ends; a segment of zero length is treated as
  // its start point. With a = 0, e = (2, 0, 0) and p = (3, 1, 0), s = 1.5 clamps to 1 and the
  // result is 2.
  double s  = ee > 0.0 ? Dot(w, e) / ee : 0.0;
  s         = s < 0.0 ? 0.0 : s > 1.0 ? 1.0 : s;
  DVec r    = {w.x - s * e.x, w.y - s * e.y, w.z - s * e.z};
  return Dot(r, r);
}

// Parameter of the closest point on an edge from the corner: -num / den clamped to 0..1.
double ClampedRatio(double num, double den) { return num >= 0.0 ? 0.0 : -num >= den ? 1.0 : -num / den; }

// The closest point's parameters (s, t) over the triangle 0 <= s, 0 <= t, s + t <= 1, from the
// unnormalised s, t and det of the plane's projection: the seven regions.
void ClosestParameters(double a, double b, double c, double d, double e, double det, double& s, double& t) {
  if (s + t <= det) {
    if (s < 0.0 && t < 0.0) {          // beyond the corner
      // d < 0 means that moving from the corner along edge0 brings the point closer, so the answer
      // is on that edge; otherwise it is on edge1 or at the corner.
      if (d < 0.0) {
        t = 0.0;
        s = ClampedRatio(d, a);
      } else {
        s = 0.0;
        t = ClampedRatio(e, c);
      }
    } else if (s < 0.0) {               // beyond edge s = 0
      s = 0.0;
      t = ClampedRatio(e, c);
    } else if (t < 0.0) {               // beyond edge t = 0
      t = 0.0;
      s = ClampedRatio(d, a);
    } else {                            // inside
      s /= det;
      t /= det;
    }
    return;
  }
  double edge = a - 2.0 * b + c;        // |edge1 - edge0|^2
  if (s < 0.0) {                        // beyond the corner at edge1
    // Half the slopes of the squared distance at the end of edge1, in s and in t. t1 > t0 means
    // that sliding towards the end of edge0 gets closer, so the far edge is searched; otherwise
    // the edge s = 0 is.
    double t0 = b + d, t1 = c + e;
    if (t1 > t0) {
      s = t1 - t0 >= edge ? 1.0 : (t1 - t0) / edge;
      t = 1.0 - s;
    } else {
      s = 0.0;
      t = t1 <= 0.0 ? 1.0 : ClampedRatio(e, c);
    }
  } else if (t < 0.0) {                 // beyond the corner at edge0
    // The same choice with the two edges exchanged, taken at the end of edge0.
    double t0 = b + e, t1 = a + d;
    if (t1 > t0) {
      t = t1 - t0 >= edge ? 1.0 : (t1 - t0) / edge;
      s = 1.0 - t;
    } else {
      t = 0.0;
      s = t1 <= 0.0 ? 1.0 : ClampedRatio(d, a);
    }
  } else {                              // beyond the far edge
    // Minimises along s + t = 1. With perpendicular unit edges and the point at (1, 1) from the
    // corner, num = 1 and edge = 2, so s = t = 0.5.
    double num = c + e - b - d;
    s          = num <= 0.0 ? 0.0 : num >= edge ? 1.0 : num / edge;
    t          = 1.0 - s;
  }
}
}  // namespace

// edge0 and edge1 are vectors from corner, not corner positions. The result is squared, so take a
// root for a length.
float SqrDistPointTriangle(const C3Vector& point, const C3Vector& corner, const C3Vector& edge0,
                           const C3Vector& edge1) {
  const DVec P = D(point), B = D(corner), E0 = D(edge0), E1 = D(edge1);
  const DVec Dv = Sub(B, P);
  // Coefficients of the squared distance a s^2 + 2b st + c t^2 + 2d s + 2e t + f at corner + s *
  // edge0 + t * edge1.
  double a = Dot(E0, E0), b = Dot(E0, E1), c = Dot(E1, E1), d = Dot(E0, Dv), e = Dot(E1, Dv), f = Dot(Dv, Dv);
  double det = std::fabs(a * c - b * b);
  // No area: the projection has no inverse, so take the nearest edge (a point: its distance).
  if (a < 1e-12 || c < 1e-12 || det < 1e-12 * a * c) {
    DVec   B0 = {B.x + E0.x, B.y + E0.y, B.z + E0.z};
    double d0 = SqrDistPointSegment(P, B, E0), d1 = SqrDistPointSegment(P, B, E1);
    // The third side, from the end of edge0 to the end of edge1.
    double d2 = SqrDistPointSegment(P, B0, Sub(E1, E0));
    return (float)std::fmin(d0, std::fmin(d1, d2));
  }
  // Left multiplied by det so that the region can be chosen without dividing. Unit edges along x
  // and y with the point at (0.25, 0.25, 2) give s = t = 0.25 and det = 1, and a squared distance
  // of 4.
  double s = b * e - c * d, t = b * d - a * e;
  ClosestParameters(a, b, c, d, e, det, s, t);
  // Rounding can push a distance near 0 slightly negative; the absolute value keeps a caller's
  // square root valid.
  return (float)std::fabs(s * (a * s + b * t + 2.0 * d) + t * (b * s + c * t + 2.0 * e) + f);
}

}  // namespace NQuillan
