// WorldScene: what the world draws each frame. WorldScenePrepare captures the camera; the
// terrain's update files every chunk, liquid, doodad, map-object placement and entity into 26
// distance buckets of 100/3 units, nearest first; WorldSceneRender culls the buckets front to back
// against the current frustum and a 128-column occlusion horizon, walks map-object portals from
// inside, and draws what survived in sorted passes. Every pass unlinks what it draws, so every list
// is empty at the end of the frame. Main thread only.
#pragma once

#include "Quillan/C3Vector.h"
#include "Quillan/C44Matrix.h"
#include "Quillan/C4Plane.h"
#include "Quillan/C4Vector.h"
#include "Quillan/CAaBox.h"
#include "WorldClient/CWFrustum.h"
#include "WorldClient/MapBaseObj.h"
#include "stpl.h"

#include <cstdint>

class CMapObj;

// ---- constants -------------------------------------------------------------------------------------
constexpr uint32_t WORLDSCENE_BUCKETS         = 26;
constexpr float    WORLDSCENE_BUCKET_SCALE    = 0.03f;          // buckets per unit
constexpr uint32_t WORLDSCENE_FRUSTUMS        = 16;
constexpr uint32_t WORLDSCENE_HORIZON         = 128;
constexpr uint32_t WORLDSCENE_EXTERIOR_VIEWS  = 16;
constexpr uint32_t WORLDSCENE_GROUPNAME_CHARS = 64;
constexpr uint32_t WORLDSCENE_LIQUID_KINDS    = 4;              // LQ_LAST
constexpr uint32_t WORLDSCENE_PORTAL_POINTS   = 16;
constexpr float    WORLDSCENE_CAMERA_RAY      = 1760.0f;        // the downward search for the camera's group
constexpr float    WORLDSCENE_NEAR_W          = 50.0f;          // horizon tests: nearer than this is visible
constexpr float    WORLDSCENE_OCCLUDER_W      = 2.7777777f;

// Horizon test flags.
constexpr uint32_t WSH_SMALL   = 0x1;   // hide objects below the small-object threshold
constexpr uint32_t WSH_DIST    = 0x4;   // hide objects beyond the distance-cull limit
constexpr uint32_t WSH_FAR     = 0x8;   // test even when near

// A view rectangle: fractions 0 .. 1 of the view, y upward.
struct WorldSceneRect {
  float             minY, minX, maxY, maxX;
};

// ---- lists -------------------------------------------------------------------------------------------
typedef TYList<CMapChunk, &CMapChunk::sceneLink>             WorldChunkList;
typedef TYList<CMapDoodadDef, &CMapDoodadDef::sceneLink>     WorldDoodadList;
typedef TYList<CMapObjDef, &CMapObjDef::sceneLink>           WorldMapObjDefList;
typedef TYList<CMapObjDefGroup, &CMapObjDefGroup::sceneLink> WorldGroupList;
typedef TYList<CChunkLiquid, &CChunkLiquid::sceneLink>       WorldLiquidList;
typedef TYList<CMapEntity, &CMapEntity::sceneLink>           WorldEntityList;
typedef TYList<CMapAreaLow, &CMapAreaLow::sceneLink>         WorldAreaLowList;

struct WorldSceneBucket {
  WorldChunkList      chunks;
  WorldDoodadList     doodads;
  WorldMapObjDefList  mapObjDefs;
  WorldLiquidList     liquids[WORLDSCENE_LIQUID_KINDS];
  WorldEntityList     entities;
};

// ---- the scene of one frame ------------------------------------------------------------------------
struct WorldSceneState {
  NQuillan::C3Vector  cameraPos;
  NQuillan::C3Vector  cameraTarget;
  NQuillan::C3Vector  viewDir;           // normalized
  NQuillan::C4Plane   sortPlane;         // (dir.x, dir.y, 0, d)
  NQuillan::C44Matrix view;              // the device's, camera-relative
  NQuillan::C44Matrix projection;
  float               viewport[6];       // minX, maxX, minY, maxY, minZ, maxZ
  NQuillan::C44Matrix worldView;         // translation(-camera) x view
  NQuillan::C44Matrix viewProjection;    // world coordinates to clip space
  NQuillan::C3Vector  corners[8];
  NQuillan::CAaBox    cornerBox;
  uint32_t            cameraLiquid;      // 15 none
  CMapObjDef*         camMapObjDef;
  CMapObj*            camMapObj;
  CMapObjDefGroup*    camMapObjGroup;
  uint32_t            camGroupIndex;
  char                camGroupName[WORLDSCENE_GROUPNAME_CHARS];
  TYGrowableArray<uint32_t> camGroups;
  CMapObjDef*         viewerMapObjDef;
  NQuillan::C3Vector  mapObjCamera;      // the camera in the space of the traversed map object
  CMapObjDef*         mapObjDefTraversed;
  CMapEntity*         playerEntity;
  // Cull thresholds of the video settings.
  float               unitDrawDist;
  float               smallCull;
  float               distCull;
  // Debugging statistics.
  uint32_t            visibleChunks;
  uint32_t            visibleDoodads;
  uint32_t            entitiesRendered;
};

extern WorldSceneState  g_worldScene;

// The lists, for the passes, the terrain and tests.
WorldSceneBucket&   WorldSceneGetBucket       (uint32_t bucket);
WorldChunkList&     WorldSceneVisibleChunks   ();   // also the detail-doodad list
WorldChunkList&     WorldSceneOccluderChunks  ();
WorldDoodadList&    WorldSceneVisibleDoodads  ();
WorldGroupList&     WorldSceneVisibleGroups   ();
WorldLiquidList&    WorldSceneVisibleLiquids  (uint32_t kind);   // kinds 0 .. 2
WorldEntityList&    WorldSceneVisibleEntities ();
WorldEntityList&    WorldSceneCulledEntities  ();
WorldAreaLowList&   WorldSceneLowDetailAreas  ();
float*              WorldSceneHorizon         ();

// ---- frame -------------------------------------------------------------------------------------------
void                WorldSceneInitialize      ();
void                WorldScenePrepare         (const NQuillan::C3Vector& position, const NQuillan::C3Vector& target);
void                WorldSceneRender          ();
void                WorldSceneRenderLiquids   (uint32_t kind);   // one liquid pass over its visible list, which it empties
void                WorldSceneRenderDetailDoodads();

// ---- sorters, called by the terrain's update -------------------------------------------------------------
void                WorldSceneSortChunk       (CMapChunk* chunk, float distance);
void                WorldSceneSortLiquid      (CChunkLiquid* liquid, uint32_t type);
void                WorldSceneSortDoodad      (CMapDoodadDef* doodadDef);
void                WorldSceneSortMapObjDef   (CMapObjDef* mapObjDef);
void                WorldSceneSortEntity      (CMapEntity* entity);
// The bucket of a sort distance; WORLDSCENE_BUCKETS and above: beyond the last.
uint32_t            WorldSceneBucketOf        (float distance);

// ---- culling -------------------------------------------------------------------------------------------
void                WorldSceneCullAll         ();   // steps 1 to 4 of the render: base frustum to clean-up
void                WorldSceneFindCameraMapObj();
void                WorldSceneCull            (const WorldSceneRect& rect);
void                WorldSceneClearBuckets    ();
void                WorldSceneResetHorizon    ();
void                WorldSceneTraverseFromInside(CMapObjDef* mapObjDef, const TYGrowableArray<uint32_t>& inGroups);
void                WorldSceneVisitGroup      (uint32_t groupIndex, CMapObjDef* mapObjDef, uint32_t liquidFlag);
// The exterior views of this frame after the copy (at most 16; a 17th and later widen the 16th).
uint32_t            WorldSceneExteriorViews   (const WorldSceneRect** views);

// ---- the frustum stack -------------------------------------------------------------------------------------
void                WorldScenePushFrustum     ();
void                WorldScenePopFrustum      ();
CWFrustum*          WorldSceneGetFrustum      ();
uint32_t            WorldSceneFrustumIndex    ();
void                WorldSceneSetFrustum      (const CWFrustum& frustum);
void                WorldSceneTransformFrustum(const NQuillan::C44Matrix& m);
void                WorldSceneNarrowFrustum   (const WorldSceneRect& rect);
void                WorldSceneNarrowCorners   (const NQuillan::C3Vector corners[8], const WorldSceneRect& rect);
bool                WorldSceneFrustumTestSphere(const NQuillan::C3Vector& centre, float radius);
bool                WorldSceneFrustumTestBox  (const NQuillan::CAaBox& box);
bool                WorldSceneFrustumTestOrientedBox(const NQuillan::CAaBox& box, const NQuillan::C33Matrix& rotation,
                                               const NQuillan::C3Vector& translation);

// ---- portals and the horizon --------------------------------------------------------------------------------
// Clips a polygon of clip-space points (x, y, w used) to the sides of the view volume. The points
// array holds room for count + 4 points; *count is the number left (0 when nothing remains).
void                WorldSceneClipPortal      (NQuillan::C4Vector* points, uint32_t* count);
void                WorldSceneAddOccluder     (const NQuillan::C3Vector* vertices, const uint16_t* indices, uint32_t count,
                                               const NQuillan::C3Vector& offset);
// True when hidden.
bool                WorldSceneHorizonTestSphere(const NQuillan::C3Vector& centre, uint32_t flags, float radius);
bool                WorldSceneHorizonTestBox  (const NQuillan::CAaBox& box, uint32_t flags);
