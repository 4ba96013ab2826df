// Collide: the geometry a move request tests against the world's facets. A mover's shape is a box
// with a pyramid under it; parts of that shape are swept as convex volumes of planes through the
// facets gathered for each slice, and what was hit is recorded in a hit info.
#pragma once

#include "Object/Movement/Movement.h"
#include "Quillan/C4Plane.h"
#include "Quillan/CAaBox.h"
#include "Quillan/CFacet.h"

#include <cstdint>

struct CWorldFacetList;

// ---- the collision polygon ----------------------------------------------------------------------
// A triangle clipped by the six planes of a face volume reaches 9 vertices; the room left above
// that absorbs rounding. A clip that would pass it drops the polygon and is reported (SysMessage,
// at most once a second with the count).
constexpr uint32_t COLLIDE_POLY_MAX = 16;

struct CollidePolygon {
  NQuillan::C3Vector verts[COLLIDE_POLY_MAX];
  uint32_t           numVerts = 0;
  bool               overflowed = false;   // a clip ran out of room; the polygon is empty

  void                      SetTriangle(const NQuillan::CFacet& facet);
  void                      Add(const NQuillan::C3Vector& v);
  const NQuillan::C3Vector& Last() const;
};

// Keeps what lies at most the skin (1/720) outside the plane; the largest depth of the input.
float CollideClipPolygon(const NQuillan::C4Plane& plane, CollidePolygon* poly);
// False when the polygon empties; depth is the smallest depth of the third and later planes, or
// of the first depthPlanes of them.
bool  CollideClipPolygonByPlanes(const NQuillan::C4Plane* planes, uint32_t count, CollidePolygon* poly, float* depth,
                                 uint32_t depthPlanes = ~0u);
bool  CollidePolygonTouchesPlane(const NQuillan::C4Plane& plane, const CollidePolygon& poly);
// A plane through three points.
NQuillan::C4Plane CollidePlaneFromPoints(const NQuillan::C3Vector& p0, const NQuillan::C3Vector& p1,
                                         const NQuillan::C3Vector& p2);

// The planes of a wedge or fall quarter that measure a facet's depth: the shape's outer boundary
// only. The edges from the foot point and the diagonals are seams between the parts of the shape;
// near the foot point a facet can lie only a sliver past them, and ignoring it there lets the
// shape sink into the ground.
constexpr uint32_t CollideWedgeDepth = 1;

// ---- hits ---------------------------------------------------------------------------------------
constexpr uint8_t HIT_SIDE_1        = 0x01;
constexpr uint8_t HIT_SIDE_2        = 0x02;
constexpr uint8_t HIT_SHARED_CORNER = 0x04;
constexpr uint8_t HIT_CORNER_1      = 0x08;
constexpr uint8_t HIT_CORNER_2      = 0x10;
constexpr uint8_t HIT_PYRAMID       = 0x40;
constexpr uint8_t HIT_MULTIPLE      = 0x80;

constexpr uint32_t HITTYPE_BOX      = 0;   // box faces above the pyramid top
constexpr uint32_t HITTYPE_PYRAMID  = 1;   // pyramid wedges and fall quarters
constexpr uint32_t HITTYPE_STEP     = 2;   // box faces above the step height
constexpr uint32_t NUM_HITTYPES     = 3;

struct hitInfo {
  NQuillan::C3Vector hitPoint = NQuillan::C3Vector(0.0f);
  NQuillan::C3Vector normal = NQuillan::C3Vector(0.0f);
  NQuillan::C3Vector secondNormal = NQuillan::C3Vector(0.0f);
  uint64_t           owner = 0;
  uint8_t            flags = 0;
};

// The flag words in their fixed order into out (at least 160 bytes).
void LogHitInfoFlags(uint8_t flags, char* out, size_t size);

// Kinds of face and pyramid volumes.
enum ECollideFace { COLLIDE_FACE_X = 0, COLLIDE_FACE_Y = 1, COLLIDE_FACE_TOP = 2 };
enum ECollideQuarter { COLLIDE_QUARTER_NEG_X = 0, COLLIDE_QUARTER_POS_X, COLLIDE_QUARTER_NEG_Y, COLLIDE_QUARTER_POS_Y };

// ---- slide normals ------------------------------------------------------------------------------
bool CollideAddSlideNormal(const NQuillan::C3Vector& normal, uint32_t capacity, NQuillan::C3Vector* set, uint32_t* count);
bool CollideComputeSlideDirection(const NQuillan::C3Vector* normals, uint32_t count, uint64_t guid,
                                  NQuillan::C3Vector* direction);
NQuillan::C3Vector CollideBestProjectedDirection(const NQuillan::C3Vector* normals, uint32_t count,
                                                 const NQuillan::C3Vector& wanted);

// ---- walkable surfaces --------------------------------------------------------------------------
struct CWalkableSurface {
  float              nearDist = 0.0f;
  float              farDist = 0.0f;
  NQuillan::C3Vector fpoc = NQuillan::C3Vector(0.0f);
  NQuillan::C3Vector lpoc = NQuillan::C3Vector(0.0f);
  uint32_t           facet = 0;
  float              highestElevation = 0.0f;
};

// ---- the facet set of the slice -----------------------------------------------------------------
// Filled by every gathering and read by every step; main thread only.
uint32_t                 CollideFacetCount();
const NQuillan::CFacet&  CollideFacet(uint32_t index);
uint64_t                 CollideFacetOwner(uint32_t index);
// Fills the facet set directly (tests of the sweeps).
void                     CollideSetFacets(const NQuillan::CFacet* facets, const uint64_t* owners, uint32_t count);
// Where gathering takes its facets: CWorld::GetFacets unless a test replaces it (null restores).
typedef void (*CollideFacetSource)(const NQuillan::CAaBox& box, CWorldFacetList* facets, uint32_t flags);
void                     CollideSetFacetSourceForTests(CollideFacetSource source);
// The box and flags of the last gathering.
const NQuillan::CAaBox&  CollideLastGatherBox();
uint32_t                 CollideLastGatherFlags();
// Releases the facet set and the walk's surface list (at exit).
void                     CollideRelease();

// ---- start-up -----------------------------------------------------------------------------------
// Gives the movers' steps the move request (MovementSetMoveRequest); the object manager installs
// it with the movers' other hooks.
void                     CollideInstallHooks();
