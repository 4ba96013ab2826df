// CWFrustum: the convex view volume of the world scene, six planes and the eight corners they are
// built from. A point is inside a plane when normal . p + d >= -WFRUSTUM_EPSILON. The scene keeps
// a stack of them, map-object groups keep the frustums they were seen through (from the pool
// below), and the camera clips collision facets against one. Main thread only.
#pragma once

#include "Quillan/C33Matrix.h"
#include "Quillan/C3Vector.h"
#include "Quillan/C44Matrix.h"
#include "Quillan/C4Plane.h"
#include "Quillan/CAaBox.h"
#include "stpl.h"

#include <cstdint>

// ---- constants -----------------------------------------------------------------------------------
constexpr float    WFRUSTUM_EPSILON    = 0.019444443f;
constexpr uint32_t WFRUSTUM_CLIP_POOL  = 32;   // points of a clip pass; one is kept free

enum EWFrustumPlane : uint32_t {
  WFrustum_Top, WFrustum_Bottom, WFrustum_Left, WFrustum_Right, WFrustum_Far, WFrustum_Near, WFrustum_Planes
};

// Answers of the tests.
constexpr int      WFRUSTUM_OUTSIDE    = 0;
constexpr int      WFRUSTUM_INSIDE     = 3;
// Plane classification.
constexpr int      WFRUSTUM_BEHIND     = 0;
constexpr int      WFRUSTUM_INFRONT    = 1;
constexpr int      WFRUSTUM_SPANNING   = 2;

// ---- CWFrustum -------------------------------------------------------------------------------------
class CWFrustum {
public:
  // Corners in the order of GxuXformCalcFrustumCorners: near (-1,-1), (-1,+1), (+1,+1), (+1,-1),
  // then the same four at the far plane.
                    CWFrustum           ();
                    CWFrustum           (const NQuillan::C3Vector& eye, const NQuillan::C3Vector& target,
                                         const NQuillan::C3Vector& up, float fovDegrees, float aspect,
                                         float nearZ, float farZ);
  void              FromCorners         (const NQuillan::C3Vector corners[8]);
  void              SetCorners          (const NQuillan::C3Vector corners[8]);
  void              ComputePlanes       ();
  void              Translate           (const NQuillan::C3Vector& v);
  void              Transform           (const NQuillan::C44Matrix& m);

  // ---- tests -----------------------------------------------------------------------------------------
  // WFRUSTUM_INSIDE or WFRUSTUM_OUTSIDE; *plane the first plane failed (WFrustum_Planes when none).
  int               TestPoint           (const NQuillan::C3Vector& p, uint32_t* plane) const;
  uint32_t          Outcode             (const NQuillan::C3Vector& p) const;   // bit i: outside plane i
  int               TestSphere          (const NQuillan::C3Vector& centre, float radius) const;
  int               TestBox             (const NQuillan::CAaBox& box) const;
  // A local box placed by p * rotation + translation.
  int               TestOrientedBox     (const NQuillan::CAaBox& box, const NQuillan::C33Matrix& rotation,
                                         const NQuillan::C3Vector& translation) const;
  int               ClassifyPlane       (const NQuillan::C4Plane& plane) const;

  NQuillan::C4Plane planes[WFrustum_Planes];
  NQuillan::C3Vector corners[8];
  NQuillan::C3Vector eye;
  NQuillan::C3Vector target;
  NQuillan::C3Vector up;
  float             fov;                // degrees
  float             aspect;
  float             nearZ;
  float             farZ;
  TYLink<CWFrustum> link;               // the pool's free list or a group's frustum list
};

typedef TYList<CWFrustum, &CWFrustum::link> CWFrustumList;

// ---- clipping ------------------------------------------------------------------------------------------
// The inverse of the matrix whose rows are corner 3 - corner 0, corner 1 - corner 0, corner 4 -
// corner 0 and, withOrigin, corner 0: it maps the frustum's box onto [0, 1]^3. A degenerate
// frustum gives the identity and false.
bool              CWFrustumUnitCubeMatrix(const CWFrustum& frustum, bool withOrigin, NQuillan::C44Matrix* out);
// Clips a polygon to [0, 1]^3. At most WFRUSTUM_CLIP_POOL - 1 points in ("p_inCount < POOL_SIZE").
// The points answered live in a static pool until the next call; false when nothing remains.
bool              CWFrustumClipToUnitCube(const NQuillan::C3Vector* points, uint32_t count,
                                         const NQuillan::C3Vector** outPoints, uint32_t* outCount);

// ---- pool ----------------------------------------------------------------------------------------------
CWFrustum*        WorldSceneAllocFrustum  ();   // belongs to no list
void              WorldSceneReleaseFrustum(CWFrustum* frustum);
void              WorldSceneFreeFrustums  ();   // deletes the free list
uint32_t          WorldSceneFreeFrustumCount();
