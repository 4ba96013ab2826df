// World: the facade through which the client uses the 3-D world. CWorld has no instances: its
// static operations run the world's life (start-up, map load and unload), the world frame's
// per-frame calls (time, camera, prepare, update, fog, render), the registry of dynamic objects
// (entities of game objects, doodads, static placements) and the world queries, most of which
// check their arguments and hand over to the terrain or the map objects. Every per-frame call and
// query is charged to activity ACTIVITY_WORLD. Main thread only.
#pragma once

#include "Quillan/C3Vector.h"
#include "Quillan/C44Matrix.h"
#include "Quillan/CAaBox.h"
#include "Quillan/CFacet.h"
#include "Quillan/CImVector.h"
#include "WorldClient/MapBaseObj.h"
#include "stpl.h"

#include <cstdint>

class CGxTex;
class CWFrustum;
class CWaterParticulates;

// ---- constants -------------------------------------------------------------------------------------
constexpr uint32_t ACTIVITY_WORLD          = 17;
constexpr uint32_t WORLD_INIT_RENDERFLAGS  = 0x07100B73;
constexpr float    WORLD_MAP_CORNER        = 17066.666f;   // the map's corner: chunk index 0
constexpr float    WORLD_CHUNK_SCALE       = 0.03f;        // chunks per unit
constexpr int32_t  WORLD_CHUNKS            = 64 * 16;      // chunks per side of the map
constexpr float    WORLD_DETAIL_DOODAD_DIST = 100.0f;
constexpr uint32_t WORLD_FRAMETIMES        = 30;
constexpr uint32_t WORLD_WATER_OFFSETS     = 8;
constexpr float    WORLD_WATER_WRAP        = 64.0f;
constexpr uint32_t WORLD_LIQUID_NONE       = 15;

// Render flags.
enum : uint32_t {
  WRF_DOODADS          = 0x00000001,
  WRF_CHUNKS           = 0x00000002,
  WRF_LOD              = 0x00000004,
  WRF_CULLING          = 0x00000020,
  WRF_SHADOWS          = 0x00000040,
  WRF_DOODADCOLLISION  = 0x00000080,
  WRF_MAPOBJS          = 0x00000100,
  WRF_MAPOBJLIGHTING   = 0x00000200,
  WRF_MAPOBJVERTEXLIGHT = 0x00000400,
  WRF_MAPOBJTEXTURES   = 0x00000800,
  WRF_PORTALDISPLAY    = 0x00001000,
  WRF_MAPOBJBSP        = 0x00080000,
  WRF_NOFULLALPHA      = 0x00004000,
  WRF_NODOODADANIM     = 0x00008000,
  WRF_DETAILDOODADS    = 0x00100000,
  WRF_DOODADBOXES      = 0x00400000,
  WRF_TRILINEAR        = 0x00800000,
  WRF_WATER            = 0x01000000,
  WRF_PARTICULATES     = 0x02000000,
  WRF_LOWDETAIL        = 0x04000000,
  WRF_SPECULAR         = 0x08000000,
  WRF_PIXELSHADERS     = 0x10000000,
  WRF_NOMASTER8        = 0x20000000,
  WRF_MAPOBJNORMALS    = 0x40000000,
  WRF_ANISOTROPIC      = 0x80000000
};

// ---- the world facet batch list --------------------------------------------------------------------
// The scratch list of triangle batches that segment and facet queries fill. The Part-sized
// capacities are the first blocks; the list grows past them by whole blocks that are kept and
// reused, so pointers handed out stay valid until the next ClearBatches.
constexpr uint32_t WORLD_MAX_BATCHES        = 32;
constexpr uint32_t WORLD_MAX_VERTEX_INDICES = 12288;
constexpr uint32_t WORLD_MAX_TRI_INDICES    = 4096;

struct CWorldBatch {
  const NQuillan::C44Matrix* matrix;         // object to world
  const NQuillan::C3Vector*  vertices;
  const NQuillan::C3Vector*  normals;
  const uint16_t*            vertexIndices;  // three per triangle
  const uint16_t*            triIndices;     // polygon ids
  uint16_t                   nVertexIndices;
  uint16_t                   nTris;
  uint16_t                   minVertex;
  uint16_t                   maxVertex;
  const void*                placement;      // where the batch came from
};

// A collision facet list with the (tag 1, tag 2) pair of every facet.
struct CWorldFacetTag {
  uint32_t                   tag1;
  uint32_t                   tag2;
};
struct CWorldFacetList {
  TYGrowableArray<NQuillan::CFacet>  facets;
  TYGrowableArray<CWorldFacetTag>    tags;
};

// ---- chunk rectangles ---------------------------------------------------------------------------------
// One cell of a group's indoor minimap, in map-object space (both z the group's middle height).
struct CWorldMinimapQuad {
  int32_t                 groupIndex;
  int32_t                 cellX;
  int32_t                 cellY;
  NQuillan::CAaBox        box;
};
// The caller's cell array: nothing is added beyond capacity.
struct CWorldMinimapQuadList {
  uint32_t                capacity;
  uint32_t                count;
  CWorldMinimapQuad*      quads;
};

struct SMOFogSetting;
struct QMOAreaTableRec;

// The map's render statistics: eleven pairs (A, DD, C, L, T, MD, MG, E, L, BL, CL).
constexpr uint32_t WORLD_DEBUG_STATS       = 22;

struct CWorldChunkRect {
  int32_t                    minx, maxx, miny, maxy;
};

// ---- callbacks ------------------------------------------------------------------------------------------
// (context, pass 1 visible / 2 culled, owner values 1, 2, 3) for every entity of the frame.
typedef void (*WORLDENTITYRENDERCALLBACK)(void* context, uint32_t pass, uint32_t owner1, uint32_t owner2,
                                          uintptr_t owner3);
// Whether the entity's collision geometry takes part in a query.
typedef bool (*WORLDENTITYHITTESTCALLBACK)(CMapEntity* entity, uint32_t owner1, uint32_t owner2);

// ---- CWorld ---------------------------------------------------------------------------------------------
class CWorld {
public:
  typedef CWorldMinimapQuad MinimapQuad;

  // ---- life and frames -------------------------------------------------------------------------------
  static void             Initialize           ();
  static void             Shutdown             ();
  static void             LoadMap              (const char* mapName, const NQuillan::C3Vector& position);
  static bool             IsMapLoaded          ();
  static void             UnloadMap            ();
  static void             PreloadAt            (const NQuillan::C3Vector& position);
  static void             SetTime              (uint32_t tick, float frameSeconds);
  static void             SetEntityRenderCallback(WORLDENTITYRENDERCALLBACK callback, void* context);
  static void             SetEntityHitTestCallback(WORLDENTITYHITTESTCALLBACK callback);
  static void             SetPlayerEntity      (CMapEntity* entity);
  static void             Prepare              (const NQuillan::C3Vector& position, const NQuillan::C3Vector& target);
  static void             Update               ();
  static void             SetFogState          ();
  static void             Render               ();
  static void             RenderDetailDoodads  ();
  static void             UpdateDayNight       (int force, const NQuillan::C3Vector* position);
  static void             ComputeChunkRects    (const NQuillan::C3Vector& position);

  // ---- objects ---------------------------------------------------------------------------------------
  static CMapEntity*      CreateEntity         (uintptr_t owner3, HMODEL model, uint32_t owner1, uint32_t owner2,
                                                uint32_t flags);
  static CMapDoodadDef*   CreateDoodad         (const void* nameOrOwner, HMODEL model, const NQuillan::C44Matrix& mat,
                                                uint32_t flags);
  static HMODEL           GetDoodadModel       (CMapBaseObj* entity);
  static void             SetDoodadCallback    (CMapBaseObj* doodad, DOODADCALLBACK callback, void* data);
  // The terrain chunks' sound emitter handlers (MapChunk.h); both null by default.
  static void             SetSoundEmitterCallbacks(void (*created)(CMapSoundEmitter* emitter), void (*freed)(uintptr_t first));
  // mat: a 3 x 4 placement given as a 4 x 4 whose fourth row is the position.
  static void             MoveObject           (CMapBaseObj* baseObj, const NQuillan::C44Matrix& mat,
                                                const NQuillan::CAaBox& localBox);
  static void             UpdateEntity         (CMapEntity* entity);
  static void             SetEntityFlag        (CMapEntity* entity, int on);
  static void             RemoveObject         (CMapBaseObj* entity);
  static CMapBaseObj*     CreateObjectDef      (const char* fileName, const NQuillan::C3Vector& position, float facing,
                                                uint32_t extra, int placeNow, uint32_t owner1, uint32_t owner2);
  static void             UpdateObjectDef      (CMapBaseObj* baseObj, const NQuillan::C3Vector& position, float facing,
                                                int setPlacement);
  static bool             ObjectDefContainsPoint(CMapBaseObj* baseObj, const NQuillan::C3Vector& point);
  static NQuillan::CAaBox GetObjectBounds      (CMapBaseObj* baseObj);
  static void             ShowObjectDef        (CMapBaseObj* baseObj, int show);
  static void             DestroyObjectDef     (CMapBaseObj* baseObj);

  // ---- queries -----------------------------------------------------------------------------------------
  static uint32_t         GetAreaId            (float x, float y);
  static float            GetHeight            (float x, float y);
  static bool             Intersect            (const NQuillan::C3Vector& start, const NQuillan::C3Vector& end,
                                                NQuillan::C3Vector* hit, float* dist, uint32_t flags);
  static bool             IntersectEntitySegment(const NQuillan::C3Vector segment[2], float* dist,
                                                NQuillan::C4Plane* facet, uint32_t flags);
  static void             GetFacets            (const NQuillan::CAaBox& box, CWorldFacetList* facets, uint32_t flags);
  static void             GetFacetsInFrustum   (const CWFrustum& frustum, CWorldFacetList* facets, uint32_t flags);
  static uint32_t         QueryLiquid          (const NQuillan::C3Vector& point, float* level, NQuillan::C3Vector* flow);
  static uint32_t         GetCameraLiquid      ();
  static bool             GetEntityLiquidStatus(CMapEntity* entity, float* level, NQuillan::C3Vector* flow,
                                                uint32_t* kind, bool* submerged);
  static bool             IsEntityInMapObj     (CMapEntity* entity);
  // The ground material under the entity: a map object's polygon, or the terrain's kind.
  static bool             QueryEntityMaterial  (CMapEntity* entity, uint32_t* material);
  static bool             QueryLiquidSounds    (CMapEntity* entity, uint32_t slots[9], float radius, float* delta);
  // The ground triangles inside the box, into the batch list (the caller clears it first).
  static bool             QueryPoint           (const NQuillan::CAaBox& box, uint32_t flags);
  // Bit 0x8000 of the entity's map-object group; false outdoors.
  static bool             QueryEntityGroupFlag (CMapEntity* entity, bool* flag);
  // Whether breath shows at the position: bit 0x1 of the entity's map-object group, or of the
  // area under the position.
  static bool             IsBreathArea         (CMapEntity* entity, uint32_t mapId, const NQuillan::C3Vector& position);
  // entity: the fogs of its map-object group; null: the fogs at the camera's group. False outside.
  static bool             QueryFog             (CMapEntity* entity, const NQuillan::C3Vector& position,
                                                SMOFogSetting fogs[2], float* strength);
  static bool             GetEntityMapObjName  (CMapEntity* entity, const char** name);
  static bool             GetEntityMapObjGroupName(CMapEntity* entity, const char** name, uint32_t* groupIndex);
  static bool             GetEntityMapObjFileName(CMapEntity* entity, const char** name);
  static bool             GetEntityMapObjGroupInfo(CMapEntity* entity, const NQuillan::CAaBox& box,
                                                CWorldMinimapQuadList* quads);
  static bool             GetEntityMapObjIds   (CMapEntity* entity, uint32_t* mapObjId, uint32_t* defId,
                                                uint32_t* groupIndex);
  static bool             GetEntityMapObjTransforms(CMapEntity* entity, NQuillan::C44Matrix* placement,
                                                NQuillan::C44Matrix* inverse);
  static bool             GetEntityMapObjAreaRecords(CMapEntity* entity, const QMOAreaTableRec** group,
                                                const QMOAreaTableRec** whole);
  static void             GetDebugStats        (uint32_t stats[WORLD_DEBUG_STATS]);
  static void             AddWaterRipple       (const NQuillan::C3Vector& position, const float parameters[5]);
  static float            GetFramerate         ();
  static const char*      GetCameraGroupName   ();
  static const NQuillan::C3Vector& GetCameraPosition();
  static const NQuillan::C3Vector& GetCameraTarget();

  // ---- settings ------------------------------------------------------------------------------------------
  static void             SetFarClip           (float farClip);
  static void             SetNearClip          (float nearClip);
  static void             SetTexLodBias        (float bias);
  static void             SetAnisotropy        (uint32_t anisotropy);
  static bool             SetLodDistance       (float distance);
  static bool             SetTextureLodDistance(float distance);
  static void             SetDetailDoodadDensity(uint32_t density);
  static void             SetShadowColor       (uint32_t argb);

  // ---- services to the terrain --------------------------------------------------------------------------
  static void             AddBatchFacets       (CWorldFacetList* facets, uint32_t tag1, uint32_t tag2);
  static void             ModelLightsCallback  (CMapBaseObj* object, HMODEL model, void* lightArgs);
  static void             ClearBatches         ();
  static CWorldBatch*     AddBatch             ();   // zeroed
  static NQuillan::C44Matrix* AddBatchMatrix   ();
  static uint16_t*        AllocVertexIndices   (uint32_t count);
  static uint16_t*        AllocTriIndices      (uint32_t count);
  static uint32_t         GetBatchCount        ();
  static const CWorldBatch& GetBatch           (uint32_t b);   // asserts "b < nBatches"

  // ---- the engine hooks --------------------------------------------------------------------------------------
  // The model renderer's projected quads: the world box they cover, their projection, their colour.
  static void             ProjectTextureCallback(const NQuillan::CAaBox& box, const NQuillan::C44Matrix& projection,
                                                NQuillan::CImVector color);
  static int              GroundHeightCallback (const NQuillan::C3Vector& start, const NQuillan::C3Vector& end,
                                                float* height);

  // ---- state read by the scene, the terrain and the video settings ------------------------------------------
  static uint32_t         renderFlags;
  static uint32_t         tickCount;
  static float            worldTime;           // seconds
  static float            frameSeconds;
  static uint32_t         frameMs;
  static uint32_t         frameCounter;
  static float            frameTimes[WORLD_FRAMETIMES];
  static uint32_t         frameTimeIndex;
  static NQuillan::C4Vector waterOffsets[WORLD_WATER_OFFSETS];
  static float            fogEnd;
  static uint32_t         shadowColor;         // packed ARGB
  static CMapEntity*      playerEntity;
  static WORLDENTITYRENDERCALLBACK  entityRenderCallback;
  static void*            entityRenderContext;
  static WORLDENTITYHITTESTCALLBACK entityHitTestCallback;
  static CWorldChunkRect  chunkRectHi;         // inner
  static CWorldChunkRect  chunkRectOuter;
  static CWorldChunkRect  areaRect;
  static NQuillan::CAaBox nearBox;             // position +- 150
  static NQuillan::CAaBox farBox;              // position +- far clip
  static float            farClip;
  static float            nearClip;
  static float            texLodBias;
  static uint32_t         anisotropy;
  static uint32_t         anisotropyShift;
  static float            lodDistance;
  static float            textureLodDistance;
  static uint32_t         detailDoodadDensity;
  static uint32_t         detailDoodadAlphaRef;
  static float            detailDoodadDistSq;
  static int32_t          chunkRadius;
  static uint32_t         maxLod;
  static uint32_t         lodLimit2;
  static uint32_t         waterMaxLod;
  static uint32_t         waterWaves;
  static uint32_t         waterSpecular;
  static uint32_t         waterRipples;
  static int              simpleDoodads;
  static uint32_t         shadowLevel;
  static uint32_t         alphaLevel;
  static CGxTex*          whiteTexture;
  static CWaterParticulates* waterParticulates;
  static CMapBaseObj*     litObject;           // the object ModelLightsCallback set up
};
