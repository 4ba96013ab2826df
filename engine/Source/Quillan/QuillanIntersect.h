// Geometric queries: rays against boxes, spheres, planes, facets, triangles and cones; points in
// polygons and cones; box against sphere in the ground plane; oriented boxes; triangle pairs.
// Every test returns whether the shapes meet; the outputs are optional (null: not wanted).
// Ray parameters are in units of the direction (point = origin + t * direction); negative t is
// not rejected unless a test says so.
#pragma once

#include "Quillan/C2Vector.h"
#include "Quillan/C3Vector.h"
#include "Quillan/C4Plane.h"
#include "Quillan/CAaBox.h"
#include "Quillan/CFacet.h"

#include <cstdint>

namespace NQuillan {

// ---- records -----------------------------------------------------------------------------------
struct CRay {
  C3Vector origin;
  C3Vector direction;
};

struct CBoundingSphere {
  C3Vector centre;
  float    radius;
};

struct CCone {
  C3Vector apex;
  float    halfAngle;      // radians; informational, the tests read cosHalfAngle
  C3Vector axis;           // unit
  float    length;         // along the axis; 0 = unbounded
  float    cosHalfAngle;
};

struct CObBox {
  C3Vector centre;
  C3Vector extents;        // half extents along the axes
  C3Vector axis[3];        // unit, orthogonal
};

static_assert(sizeof(CRay) == 24 && sizeof(CBoundingSphere) == 16 && sizeof(CCone) == 36);
static_assert(sizeof(CObBox) == 60);

// The kept coordinates (u, v) for a dropped axis k: x -> (y, z), y -> (z, x), z -> (x, y).
constexpr uint32_t s_projectionAxes[3][2] = {{1, 2}, {2, 0}, {0, 1}};

// Box-sphere shapes of IntersectAaBoxSphereXY.
enum BOXSPHEREMODE {
  BOXSPHERE_HOLLOW_HOLLOW = 0,
  BOXSPHERE_HOLLOW_SOLID  = 1,   // hollow box, solid sphere
  BOXSPHERE_SOLID_HOLLOW  = 2,   // solid box, hollow sphere
  BOXSPHERE_SOLID_SOLID   = 3,
};

// ---- rays (box, plane and facet are defined inline in QuillanIntersectInl.h: hot paths) ---------
// Forward from the origin, or the origin inside (t 0). Outputs written only on a hit.
bool IntersectRayAaBox        (const CRay& ray, const CAaBox& box, float* t = nullptr, C3Vector* hit = nullptr);
// Unit direction. An origin inside gives the exit point. hit is written only together with t.
bool IntersectRaySphere       (const CRay& ray, const CBoundingSphere& sphere, float* t = nullptr,
                               C3Vector* hit = nullptr);
// The ray's line meets the plane, or lies in it (t 0).
bool IntersectRayPlane        (const CRay& ray, const C4Plane& plane, float* t = nullptr, C3Vector* hit = nullptr);
// The line meets the facet's plane inside its triangle. Outputs written only on a hit.
bool IntersectRayFacet        (const CRay& ray, const CFacet& facet, float* t = nullptr, C3Vector* hit = nullptr);
// Moller-Trumbore over three consecutive vertices, either side; uv the barycentric (u, v).
bool IntersectRayTriangle     (const CRay& ray, const C3Vector* verts, float* t = nullptr, C2Vector* uv = nullptr);
// Either side, without division until a hit: |det| <= 0.000001 (nearly parallel) misses. t, in
// units of the direction, may be negative (a hit behind the origin); callers test its sign.
bool IntersectRayTriangle     (const C3Vector& origin, const C3Vector& direction, const C3Vector& corner0,
                               const C3Vector& corner1, const C3Vector& corner2, float* t);
// The same, refusing back faces (V0, V1, V2 counter-clockwise seen by the ray) and parallel rays.
bool IntersectRayTriangleFront(const CRay& ray, const C3Vector* verts, float* t = nullptr, C2Vector* uv = nullptr);
// Cone surface; the mirror cone behind the apex is refused.
bool IntersectRayCone         (const CRay& ray, const CCone& cone, float* t = nullptr, C3Vector* hit = nullptr);

// ---- points ------------------------------------------------------------------------------------
// Crossings test of the projection that drops `axis` (0 x, 1 y, 2 z). No vertices: false.
bool PointInPolygon(const C3Vector& point, const C3Vector* polygon, uint32_t count, uint32_t axis);
bool PointInPolygon(const C3Vector& point, const C3Vector* polygon, const uint16_t* indices, uint32_t count,
                    uint32_t axis);
bool PointInPolygon(const C3Vector& point, const C3Vector* polygon, const uint32_t* indices, uint32_t count,
                    uint32_t axis);
// Inside the opening (the mirror cone included) and, for a bounded cone, within its length.
bool PointInCone   (const C3Vector& point, const CCone& cone);

// ---- shapes ------------------------------------------------------------------------------------
// In the x-y plane only (z ignored); mode a BOXSPHEREMODE.
bool IntersectAaBoxSphereXY(const CAaBox& box, const CBoundingSphere& sphere, uint32_t mode);
// Separating axes: the three of each box and their nine cross products.
bool IntersectObbObb       (const CObBox& a, const CObBox& b);
// Segment p1-p2 crosses p3-p4; out (optional) receives the crossing on the first line once the
// lines are found not parallel.
bool IntersectSegments2D   (const C2Vector& p1, const C2Vector& p2, const C2Vector& p3, const C2Vector& p4,
                            C2Vector* out);
bool IntersectFacetFacet   (const CFacet& a, const CFacet& b);

// ---- distances ---------------------------------------------------------------------------------
// The squared distance from point to the triangle corner, corner + edge0, corner + edge1. A
// triangle without area answers the distance to the nearest of its edges (or its one point).
float SqrDistPointTriangle (const C3Vector& point, const C3Vector& corner, const C3Vector& edge0,
                            const C3Vector& edge1);

}  // namespace NQuillan

#include "Quillan/QuillanIntersectInl.h"
