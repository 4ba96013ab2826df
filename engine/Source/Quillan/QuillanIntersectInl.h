// Inline definitions of the hot tests (ray against box, plane and facet) and the projection
// helpers they share with the module.
#pragma once

#include "Quillan/QuillanIntersect.h"

namespace NQuillan {

namespace NIntersectDetail {

constexpr float kParallelDenom = 0.0001f;   // ray-plane: |n . d| below this is parallel
constexpr float kOnPlane       = 0.01f;     // ray-plane and facet-facet distance tolerance

struct Point2 {
  float u;
  float v;
};

inline Point2 Project(const C3Vector& p, uint32_t axis) {
  return {p[s_projectionAxes[axis][0]], p[s_projectionAxes[axis][1]]};
}

// The kept coordinates of a dropped axis known at compile time (the table's entries).
template <uint32_t Axis>
inline Point2 ProjectOn(const C3Vector& p) {
  static_assert(Axis <= C3AXIS_Z);
  if constexpr (Axis == C3AXIS_X)
    return {p.y, p.z};
  else if constexpr (Axis == C3AXIS_Y)
    return {p.z, p.x};
  else
    return {p.x, p.y};
}

// Crossings test over vertex k = at(k); the caller has checked count.
template <uint32_t Axis, class At>
inline bool CrossingsOn(const C3Vector& point, uint32_t count, At at) {
  Point2 p        = ProjectOn<Axis>(point);
  Point2 prev     = ProjectOn<Axis>(at(count - 1));
  bool   prevFlag = prev.v >= p.v;
  bool   inside   = false;
  for (uint32_t k = 0; k < count; ++k) {
    Point2 cur  = ProjectOn<Axis>(at(k));
    bool   flag = cur.v >= p.v;
    if (flag != prevFlag && (((cur.v - p.v) * (prev.u - cur.u) >= (cur.u - p.u) * (prev.v - cur.v)) == flag))
      inside = !inside;
    prev     = cur;
    prevFlag = flag;
  }
  return inside;
}

template <class At>
inline bool Crossings(const C3Vector& point, uint32_t count, uint32_t axis, At at) {
  switch (axis) {
    case C3AXIS_X: return CrossingsOn<C3AXIS_X>(point, count, at);
    case C3AXIS_Y: return CrossingsOn<C3AXIS_Y>(point, count, at);
    default:       return CrossingsOn<C3AXIS_Z>(point, count, at);
  }
}

// One axis of the quadrant method: the candidate plane, whether the origin lies between the
// planes, and the parameter of the candidate plane (-1 when none).
struct Slab {
  float candidate;
  float far;
  bool  middle;
};

inline Slab SlabOf(float o, float d, float lo, float hi) {
  if (o < lo)
    return {lo, d != 0.0f ? (lo - o) / d : -1.0f, false};
  if (o > hi)
    return {hi, d != 0.0f ? (hi - o) / d : -1.0f, false};
  return {0.0f, -1.0f, true};
}

}  // namespace NIntersectDetail

inline bool IntersectRayAaBox(const CRay& ray, const CAaBox& box, float* t, C3Vector* hit) {
  using namespace NIntersectDetail;
  const C3Vector& o = ray.origin;
  const C3Vector& d = ray.direction;
  Slab x = SlabOf(o.x, d.x, box.min.x, box.max.x);
  Slab y = SlabOf(o.y, d.y, box.min.y, box.max.y);
  Slab z = SlabOf(o.z, d.z, box.min.z, box.max.z);
  if (x.middle && y.middle && z.middle) {
    if (t) *t = 0.0f;
    if (hit) *hit = o;
    return true;
  }
  // The plane axis: the largest entry distance, a later axis only when strictly larger.
  uint32_t w = 0;
  float    far = x.far;
  if (y.far > far) {
    w   = 1;
    far = y.far;
  }
  if (z.far > far) {
    w   = 2;
    far = z.far;
  }
  if (far < 0.0f)
    return false;
  C3Vector p(w == 0 ? x.candidate : o.x + far * d.x, w == 1 ? y.candidate : o.y + far * d.y,
             w == 2 ? z.candidate : o.z + far * d.z);
  if ((w != 0 && (p.x < box.min.x || p.x > box.max.x)) || (w != 1 && (p.y < box.min.y || p.y > box.max.y)) ||
      (w != 2 && (p.z < box.min.z || p.z > box.max.z)))
    return false;
  if (t) *t = far;
  if (hit) *hit = p;
  return true;
}

inline bool IntersectRayPlane(const CRay& ray, const C4Plane& plane, float* t, C3Vector* hit) {
  using namespace NIntersectDetail;
  float denom = C3Vector::Dot(plane.normal, ray.direction);
  float dist  = C3Vector::Dot(plane.normal, ray.origin) + plane.d;
  bool  on    = std::fabs(dist) < kOnPlane;
  if (std::fabs(denom) < kParallelDenom && !on)
    return false;
  float u = on ? 0.0f : -dist / denom;
  if (t) *t = u;
  if (hit) *hit = on ? ray.origin : ray.origin + ray.direction * u;
  return true;
}

inline bool IntersectRayFacet(const CRay& ray, const CFacet& facet, float* t, C3Vector* hit) {
  using namespace NIntersectDetail;
  float    u;
  C3Vector p;
  if (!IntersectRayPlane(ray, facet.plane, &u, &p))
    return false;
  const C3Vector* v = facet.vertex;
  if (!Crossings(p, 3, facet.plane.normal.LargestMagnitudeIndex(), [v](uint32_t k) -> const C3Vector& { return v[k]; }))
    return false;
  if (t) *t = u;
  if (hit) *hit = p;
  return true;
}

}  // namespace NQuillan
