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

}  // namespace NIntersectDetail

inline bool IntersectRayAaBox(const CRay& ray, const CAaBox& box, float* t, C3Vector* hit) {
  const C3Vector& o = ray.origin;
  const C3Vector& d = ray.direction;
  const float     oc[3] = {o.x, o.y, o.z};
  const float     dc[3] = {d.x, d.y, d.z};
  const float     lo[3] = {box.min.x, box.min.y, box.min.z};
  const float     hi[3] = {box.max.x, box.max.y, box.max.z};
  float candidate[3];
  bool  middle[3];
  bool  inside = true;
  for (int i = 0; i < 3; ++i) {
    middle[i] = false;
    if (oc[i] < lo[i]) {
      candidate[i] = lo[i];
      inside = false;
    } else if (oc[i] > hi[i]) {
      candidate[i] = hi[i];
      inside = false;
    } else {
      candidate[i] = 0.0f;
      middle[i] = true;
    }
  }
  if (inside) {
    if (t) *t = 0.0f;
    if (hit) *hit = o;
    return true;
  }
  float far[3];
  for (int i = 0; i < 3; ++i)
    far[i] = (!middle[i] && dc[i] != 0.0f) ? (candidate[i] - oc[i]) / dc[i] : -1.0f;
  int w = 0;
  for (int i = 1; i < 3; ++i)
    if (far[i] > far[w])
      w = i;
  if (far[w] < 0.0f)
    return false;
  float p[3];
  for (int i = 0; i < 3; ++i) {
    if (i == w) {
      p[i] = candidate[i];
      continue;
    }
    p[i] = oc[i] + far[w] * dc[i];
    if (p[i] < lo[i] || p[i] > hi[i])
      return false;
  }
  if (t) *t = far[w];
  if (hit) *hit = C3Vector(p[0], p[1], p[2]);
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
