// MapQuery: the parts of the world queries that work on the terrain grid alone: the squares a
// segment crosses, in order along it, and the point-in-triangle test of the segment and facet
// queries. Main thread only: the square list is shared.
#pragma once

#include "Quillan/C3Vector.h"
#include "Quillan/C4Plane.h"

#include <cstdint>

class CMapObj;
class CMapObjDefGroup;
struct SMOPoly;

// ---- constants -------------------------------------------------------------------------------------
constexpr uint32_t MAP_SQUARE_LIST_INTS    = 2048;                        // (column, row) pairs
constexpr uint32_t MAP_SQUARE_LIST_SQUARES = MAP_SQUARE_LIST_INTS / 2;
constexpr float    MAP_TRIANGLE_EPSILON    = 0.019444443f;                 // point-in-triangle and outside codes
constexpr float    MAP_WALK_EPSILON        = 2.3841858e-7f;                // 2^-22 map units

// ---- the square walk -------------------------------------------------------------------------------
// Receives the (column, row) pairs listed so far; false stops the walk.
typedef bool (*MAPSQUAREFLUSH)(const int32_t* pairs, uint32_t count, void* context);

// Lists the squares whose area the ground projection of p0 .. p1 crosses, in order from p0, into
// the square list (beyond its end squares may be listed too). Whenever the list is full, and at
// the end, the pairs go to flush and the list is emptied; the walk stops after the first square
// off the map (outside 0 .. 8191, which flush sees and must treat as the end). Returns false when
// flush stopped it.
bool              MapWalkSquares        (const NQuillan::C3Vector& p0, const NQuillan::C3Vector& p1,
                                         MAPSQUAREFLUSH flush, void* context);

// ---- triangles -------------------------------------------------------------------------------------
// Whether a point on the plane lies inside the triangle (a .. c), with the plane's largest normal
// component choosing the projection and an edge tolerance of 0.019444443, in either winding.
bool              MapPointInTriangle    (const NQuillan::C3Vector& p, const NQuillan::C3Vector& a,
                                         const NQuillan::C3Vector& b, const NQuillan::C3Vector& c,
                                         const NQuillan::C4Plane& plane);

// ---- map objects' calls --------------------------------------------------------------------------
// A world-space segment against the doodads or the entities linked to a group instance, with the
// flags of the map-object query in progress (bit 0: collision meshes); lowers *dist to a nearer hit.
bool              MapIntersectDoodadLinks(CMapObjDefGroup* group, const NQuillan::C3Vector& start,
                                         const NQuillan::C3Vector& end, float* dist);
bool              MapIntersectEntityLinks(CMapObjDefGroup* group, const NQuillan::C3Vector& start,
                                         const NQuillan::C3Vector& end, float* dist);
// The segment against every shown, loaded map-object placement in its own space (query flags,
// face skip mask; groups flagged 0x2000 are passed over); the nearest hit's polygon (null for a
// doodad or entity hit) and map object out.
constexpr uint32_t MAP_MAPOBJ_SEGMENT_GROUP_MASK = 0x2000;
bool              MapIntersectMapObjs   (const NQuillan::C3Vector& start, const NQuillan::C3Vector& end,
                                         uint32_t flags, uint32_t subFlags, float* dist, SMOPoly** poly,
                                         CMapObj** mapObj);
