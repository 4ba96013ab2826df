// MapObj: map objects (buildings and dungeons) from ".qmo" files. A CMapObj is one file's model,
// shared by every placement of it and found by name through a cache; its CMapObjGroup objects
// are the file's groups, whose data come in with the whole file or one by one for large files.
// The file's records are used in place: the loaded bytes stay in one 16-byte-aligned block per
// file or group (re-laid so every chunk's data starts on a 4-byte boundary) and the pointers
// below lead into it. Every offset, count and index the code follows is checked on load; a file
// that fails is refused with "MAPBADFILE|file|what". Queries mark the triangles they test in the
// MOPY bytes and are not re-entrant. Main thread only.
#pragma once

#include "Common/AaBsp.h"
#include "Quillan/C3Vector.h"
#include "Quillan/C44Matrix.h"
#include "Quillan/C4Plane.h"
#include "Quillan/CAaBox.h"
#include "Quillan/CImVector.h"
#include "Services/Texture.h"
#include "WorldClient/CWFrustum.h"
#include "WorldClient/MapObjFile.h"
#include "stpl.h"

#include <cstdint>

class CGxBuf;
class CMapObj;
class CMapObjDef;
class CMapObjGroup;
struct CAsyncObject;
struct FILE2REC;
struct QMOAreaTableRec;
struct CWorldMinimapQuadList;

// ---- constants -------------------------------------------------------------------------------
constexpr uint32_t MAPOBJ_VERSION          = 14;
constexpr uint32_t MAPOBJ_MAX_GROUPS       = 384;
constexpr uint32_t MAPOBJ_LARGE_FILE       = 0x500000;   // from this size only the root is read at once
constexpr uint32_t MAPOBJ_NAME_CHARS       = 260;        // with the terminator
constexpr float    MAPOBJ_KEEPALIVE        = 30.0f;      // seconds
constexpr uint32_t MAPOBJ_MAX_POOLED_BUFS  = 512;
constexpr uint32_t MAPOBJ_MAX_FACES        = 4096;       // first capacity of the query lists
constexpr uint32_t MAPOBJ_LIGHTMAP_SIZE    = 256;

constexpr uint32_t MAPOBJ_RENDER_DEPTH     = 10;         // portal traversal depth limit
constexpr uint32_t MAPOBJ_PORTAL_VERTICES  = 16;         // more: drawn as covering the screen
constexpr float    MAPOBJ_PORTAL_MIN_EXTENT = 0.001f;    // thinner portal rectangles stop a traversal
constexpr uint32_t MAPOBJ_BSP_CHUNK        = 49148;      // the BSP view draws once more are pending
constexpr uint32_t MAPOBJ_BSP_SCRATCH      = 49151;
constexpr uint32_t MAPOBJ_NORMAL_LINES     = 8192;
constexpr uint32_t MAPOBJ_PORTAL_DISPLAY_INDICES = 65536;

// Query flags of the map-object level queries: which triangle kinds to skip.
constexpr uint32_t MAPOBJ_QUERY_SKIP04     = 0x10;
constexpr uint32_t MAPOBJ_QUERY_SKIP08     = 0x20;

// ---- CMapObjGroup: one group of a map object ---------------------------------------------------
class CMapObjGroup {
public:
                          CMapObjGroup();
                          ~CMapObjGroup();

  // ---- queries (group loaded; map-object space) -------------------------------------------------
  bool                    QueryBox       (CMapObjDef* placement, const NQuillan::CAaBox& box, uint32_t skipMask);
  bool                    QuerySegment   (CMapObjDef* placement, const NQuillan::C3Vector& start,
                                          const NQuillan::C3Vector& end, float* dist, uint32_t skipMask);
  bool                    QueryFrustum   (CMapObjDef* placement, const CWFrustum& frustum, uint32_t skipMask);
  bool                    GetLightmapColor(const NQuillan::C3Vector& point, uint32_t triangle,
                                          NQuillan::CImVector* color);
  bool                    GetSegmentLightmapColor(const NQuillan::C3Vector& start, const NQuillan::C3Vector& end,
                                          NQuillan::CImVector* color);
  bool                    GetLiquidLevel (const NQuillan::C3Vector& point, uint32_t* type, float* level,
                                          NQuillan::C3Vector* normal);
  bool                    GetLiquidTileFlag(const NQuillan::C3Vector& point, uint32_t* flag);
  // Offers each liquid tile at its first vertex (MapLiquidSounds); ocean tiles at height 0.
  void                    QueryLiquidSounds(struct LiquidSoundResult& result);

  // ---- resources ---------------------------------------------------------------------------------
  void                    LoadLightmaps  ();
  void                    FreeLightmaps  ();
  HTEXTURE                GetLightmap    (uint32_t index) const;   // null when not created
  // Back to the freshly allocated state (the pool's reset).
  void                    Reset          ();
  // Frees the group's data and resources; it may be read again.
  void                    Unload         ();

  uint32_t                flags;
  NQuillan::CAaBox        bbox;
  uint32_t                portalStart;
  uint32_t                portalCount;
  uint8_t                 fogs[SMOGroup::NUM_FOGS];
  uint32_t                liquidType;
  SMOBatchRange           lmRanges[4];
  SMOBatchRange           vlRanges[4];
  CGxBuf*                 vlBufs[4];
  CAaBsp                  bsp;
  uint32_t                minimapFrame;
  float                   lightmapTimer;
  const char*             name;
  SMOPoly*                polyList;
  const NQuillan::C3Vector* vertexList;
  const NQuillan::C3Vector* normalList;
  const NQuillan::C2Vector* texCoordList;
  const uint16_t*         indexList;
  SMOBatch*               batchList;
  const uint16_t*         lightRefList;
  const uint16_t*         doodadRefList;
  const NQuillan::CImVector* colorVertexList;
  const NQuillan::C2Vector* lightmapVertexList;
  const SMOLightmapRect*  lightmapTexList;
  SMOLightmap*            lightmapList;
  uint32_t                liquidVerts[2];       // columns, rows
  uint32_t                liquidTiles[2];       // columns, rows
  NQuillan::C3Vector      liquidCorner;
  uint16_t                liquidMaterialId;
  const uint8_t*          liquidVertexList;     // 8-byte records, 2 bytes past a 4-byte boundary
  const uint8_t*          liquidTileList;
  uint32_t                polyCount;
  uint32_t                vertexCount;
  uint32_t                normalCount;
  uint32_t                texCoordCount;
  uint32_t                indexCount;
  uint32_t                batchCount;
  uint32_t                lightRefCount;
  uint32_t                doodadRefCount;
  uint32_t                colorVertexCount;
  uint32_t                lightmapVertexCount;
  uint32_t                lightmapTexCount;
  uint32_t                lightmapCount;
  uint32_t                bspNodeCount;
  uint32_t                bspFaceCount;
  uint32_t                groupId;
  void*                   data;                 // the group's own block, null when in the file's
  CMapObj*                parent;
  float                   dataTimer;
  CAsyncObject*           asyncObject;
  uint8_t                 loaded;
  uint8_t                 failed;               // its bytes were refused; never read again
  uint32_t                index;                // in the parent's groups
  TYLink<CMapObjGroup>    lameAssLink;          // the parent's list of groups holding data
  TYLink<CMapObjGroup>    poolLink;             // the pool's free list
};

typedef TYList<CMapObjGroup, &CMapObjGroup::lameAssLink> CMapObjGroupList;

// ---- CMapObj: one map-object file ---------------------------------------------------------------
class CMapObj {
public:
                          CMapObj();
                          ~CMapObj();

  // ---- cache and loading -------------------------------------------------------------------------
  static CMapObj*         Create         (const char* name);
  void                    Release        ();
  int                     Read           (const char* name);
  void                    WaitLoad       ();
  void                    LoadGroup      (uint32_t groupIndex);
  void                    WaitLoadGroup  (uint32_t groupIndex);
  CMapObjGroup*           GetGroup       (uint32_t groupIndex, int acceptUnloaded);
  bool                    IsGroupLoaded  (uint32_t groupIndex);
  bool                    IsGroupLoading (uint32_t groupIndex);
  NQuillan::CAaBox        GetBounds      () const;
  void                    GetSphere      (NQuillan::C3Vector* center, float* radius) const;
  NQuillan::CAaBox        GetGroupBounds (uint32_t groupIndex);
  void                    GetGroupSphere (uint32_t groupIndex, NQuillan::C3Vector* center, float* radius);
  uint32_t                GetGroupFlags  (uint32_t groupIndex);
  const SMOGroupInfo*     GetGroupInfo   (uint32_t groupIndex);
  const char*             GetGroupName   (uint32_t groupIndex);
  uint32_t                GetGroupCount  () const { return loaded ? groupPtrList.Count() : 0; }
  bool                    IsLoaded       () const { return loaded && header != nullptr; }
  static void             UpdateAll      ();
  static void             PurgeUnreferenced();
  static void             Purge          ();
  static void             ResetStatics   ();
  // The number of map objects in the cache.
  static uint32_t         CacheCount     ();

  // ---- queries (map-object space) -------------------------------------------------------------
  uint32_t                QueryBox       (CMapObjDef* placement, const NQuillan::CAaBox& box, uint32_t queryFlags);
  bool                    QuerySegment   (CMapObjDef* placement, const NQuillan::C3Vector& start,
                                          const NQuillan::C3Vector& end, float* dist, uint32_t queryFlags);
  bool                    QueryFrustum   (CMapObjDef* placement, const CWFrustum& frustum, uint32_t queryFlags);
  bool                    IntersectPlacement(CMapObjDef* placement, const NQuillan::C3Vector* v0,
                                          const NQuillan::C3Vector* v1, uint32_t queryFlags, uint32_t groupFlagMask,
                                          uint32_t faceSkipMask, float* dist, SMOPoly** poly);
  bool                    GetSegmentLightmapColor(const NQuillan::C3Vector& start, const NQuillan::C3Vector& end,
                                          NQuillan::CImVector* color, float* dist);
  bool                    GetLiquidLevel (uint32_t groupFlagMask, const NQuillan::C3Vector& point, uint32_t* type,
                                          float* level, NQuillan::C3Vector* normal);
  bool                    GetLiquidTileFlag(uint32_t groupFlagMask, const NQuillan::C3Vector& point, uint32_t* flag);
  // The liquids heard from the point (result.query) inside the group and the groups its portals
  // reach, at most two steps on; minDepth falls to the fewest steps to an exterior group.
  void                    QueryLiquidSounds(uint32_t groupIndex, uint32_t fromGroup, uint32_t depth,
                                            uint32_t* minDepth, struct LiquidSoundResult& result);
  bool                    TestBox        (const NQuillan::CAaBox& box) const;
  bool                    TestPoint      (const NQuillan::C3Vector& point) const;
  bool                    TestSegment    (const NQuillan::C3Vector& start, const NQuillan::C3Vector& end) const;
  bool                    TestGroupBox   (uint32_t groupIndex, const NQuillan::CAaBox& box);
  bool                    TestGroupPoint (uint32_t groupIndex, const NQuillan::C3Vector& point);
  bool                    TestGroupSegment(uint32_t groupIndex, const NQuillan::C3Vector& start,
                                          const NQuillan::C3Vector& end);
  bool                    IsInsideConvexVolume(const NQuillan::C3Vector& point) const;
  const SMOFog*           GetFog         (uint32_t index) const;
  int32_t                 GetDoodadSet   (uint32_t doodadIndex) const;
  const SMOMaterial*      GetMaterial    (uint32_t index) const;   // null past the count

  // ---- textures: MOMT and MOLD slots hold 1-based indices into this table -------------------------
  uint32_t                AddTexture     (HTEXTURE texture);        // the slot value
  HTEXTURE                GetTexture     (uint32_t slot) const;     // null for 0 or a freed slot
  void                    ReleaseTexture (uint32_t* slot);           // and clears the slot

  // ---- drawing (the renderer) ---------------------------------------------------------------------
  // (group index, placement, liquid flag) for every visible group.
  typedef void (*VISITGROUPPROC)(uint32_t groupIndex, CMapObjDef* placement, uint32_t liquidFlag);
  static void             SetVisibleGroupCallback (VISITGROUPPROC callback);
  // rect: minimum y, minimum x, maximum y, maximum x of the view, fractions 0 .. 1.
  void                    FindVisibleGroupsOutside(CMapObjDef* placement, const NQuillan::C44Matrix& mat,
                                                   const float rect[4]);
  void                    FindVisibleGroupsInside (CMapObjDef* placement, const TYGrowableArray<uint32_t>& groups);
  void                    RenderGroup             (uint32_t groupIndex, uint32_t liquidFlag,
                                                   const NQuillan::C44Matrix& invMat, CWFrustumList& frustums);
  // ---- portal queries (MapObjPortal) ---------------------------------------------------------------
  // The nearest portal crossing of the segment within *dist (a fraction of it): *dist becomes its
  // fraction and groups the pair, the start's side first. False when none.
  bool                    IntersectPortals        (const NQuillan::C3Vector& start, const NQuillan::C3Vector& end,
                                                   float* dist, uint16_t groups[2]);
  // The minimap tiles, overlapping the box, of the group and of the groups its portals reach
  // inside the box. False when the map object or the group is not loaded.
  bool                    CollectMinimapQuads     (uint32_t groupIndex, const NQuillan::CAaBox& box,
                                                   CWorldMinimapQuadList* quads);
  // The view rectangles through which the outdoors is seen from inside, this frame.
  static uint32_t         GetExteriorViews        (const float (**views)[4]);

  // ---- members --------------------------------------------------------------------------------
  uint32_t                hash;
  CMapObj*                slotNext;             // the cache slot's chain
  TYLink<CMapObj>         allLink;
  char                    fileName[MAPOBJ_NAME_CHARS];
  const uint8_t*          header;               // MOHD
  const char*             textureNameList;      // MOTX
  const char*             groupNameList;        // MOGN
  const SMOGroupInfo*     groupInfoList;        // MOGI
  const NQuillan::C3Vector* portalVertexList;   // MOPV
  const SMOPortal*        portalList;           // MOPT
  const SMOPortalRef*     portalRefList;        // MOPR
  const SMOLight*         lightList;            // MOLT
  const SMODoodadSet*     doodadSetList;        // MODS
  const char*             doodadNameList;       // MODN
  const SMODoodadDef*     doodadDefList;        // MODD
  const SMOFog*           fogList;              // MFOG
  const NQuillan::C4Plane* convexPlaneList;     // MCVP, null when absent
  uint32_t                textureNameBytes;
  uint32_t                groupNameBytes;
  uint32_t                groupCount;
  uint32_t                portalVertexCount;
  uint32_t                portalCount;
  uint32_t                portalRefCount;
  uint32_t                lightCount;
  uint32_t                doodadSetCount;
  uint32_t                doodadNameBytes;
  uint32_t                doodadDefCount;
  uint32_t                fogCount;
  uint32_t                convexPlaneCount;
  NQuillan::CImVector     ambColor;
  uint32_t                mapObjId;
  NQuillan::CAaBox        bbox;
  FILE2REC*               file;
  TYLink<CMapObj>         poolLink;
  SMOFileHeader           fileHeader;
  void*                   data;
  uint32_t                dataSize;
  int32_t                 refCount;
  float                   timer;
  CAsyncObject*           asyncObject;
  uint8_t                 loaded;
  SMOMaterial*            materialList;
  uint32_t                materialCount;
  CMapObjGroupList        groupList;            // groups that hold data
  TYFixedArray<CMapObjGroup*> groupPtrList;
  TYGrowableArray<HTEXTURE>   textures;
};

// ---- visibility and drawing (MapObjRender) ---------------------------------------------------------
// One per portal index, grown to the largest portal count met.
constexpr uint16_t SPORTALEXT_HIDDEN       = 0x1;   // nothing of the portal is in view
constexpr uint16_t SPORTALEXT_NEAR         = 0x2;   // a vertex lies behind the near plane
struct SPortalExt {
  uint16_t          flags;
  float             rect[4];          // minimum y, minimum x, maximum y, maximum x; -1 .. 1
  uint32_t          projFrame;        // frame stamp of the projection
  uint32_t          outsideFrame;     // frame stamp of its exterior view
};

enum MapObjRenderPath : uint32_t {
  MapObjPath_LitBuffers, MapObjPath_LightmapLit, MapObjPath_VertexColorLit, MapObjPath_TexturedUnlit,
  MapObjPath_LightmapOnly, MapObjPath_Untextured, MapObjPath_Bsp
};

// The depth switch: all visible groups (depth 10), or only the camera's (0); says which.
void              MapObjSetRenderDepth  (bool all);
uint32_t          MapObjRenderDepth     ();
// From the world's render flags, each frame (CMapObj::UpdateAll).
void              MapObjSelectRenderPaths();
MapObjRenderPath  MapObjGetRenderPath   (bool vertexLit);
const SPortalExt* MapObjPortalExt       (uint32_t portal);   // null past the grown table
// The type of a group's liquid (SMOLIQUID_NONE when its first tile row has none) and its
// triangle-strip index list for the liquid flag; answers the index count.
uint32_t          MapObjLiquidType      (const CMapObjGroup* group);
uint32_t          MapObjBuildLiquidStrip(const CMapObjGroup* group, uint32_t liquidFlag, TYGrowableArray<uint16_t>& out);
void              MapObjRenderResetStatics();
// Replaces this frame's exterior views (tests of the scene's use of them).
void              MapObjRenderSetExteriorViews(const float (*views)[4], uint32_t count);

// ---- the map-object pools (the terrain's, MapMem) ---------------------------------------------------
CMapObj*          MapMemAllocMapObj     ();
void              MapMemFreeMapObj      (CMapObj* mapObj);
CMapObjGroup*     MapMemAllocMapObjGroup();
void              MapMemFreeMapObjGroup (CMapObjGroup* group);
// Every pooled record back to the heap; nothing may be in use.
void              MapMemShutdownMapObjs ();

// ---- area names ----------------------------------------------------------------------------------
// groupId -1: the map object as a whole. "" without a record.
const char*       MapObjGetAreaName     (int32_t mapObjId, int32_t nameSet, int32_t groupId);
bool              MapObjGetAreaRecord   (int32_t mapObjId, int32_t nameSet, int32_t groupId,
                                         const QMOAreaTableRec** record);
// Checks the table's sort order once; called again after the table was reloaded.
void              MapObjAreaTableReset  ();

// ---- the shared query state (tests) ------------------------------------------------------------------
struct MapObjQueryStats {
  uint32_t          testedFaces;          // of the latest group query
  uint32_t          hitFaces;
};
const MapObjQueryStats& MapObjGetQueryStats();
