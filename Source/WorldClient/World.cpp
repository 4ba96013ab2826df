// The world facade: life, per-frame calls, dynamic objects, placements, queries and settings.
#include "WorldClient/World.h"

#include "Anim/AnimEval.h"
#include "Base/Activity.h"
#include "Common/ComponentCore/CharCustomization.h"
#include "Console/ConsoleClient.h"
#include "Console/ConsoleCommand.h"
#include "Console/ConsoleVar.h"
#include "DB/DBClient/ClientDB.h"
#include "Os/Time.h"
#include "Quillan/C33Matrix.h"
#include "Quillan/CMath.h"
#include "Services/ParticleSystem2.h"
#include "WorldClient/DayNight.h"
#include "WorldClient/MapObj.h"
#include "WorldClient/Map.h"
#include "WorldClient/MapBaseObj.h"
#include "WorldClient/MapLoad.h"
#include "WorldClient/MapPrepare.h"
#include "WorldClient/MapObjFile.h"
#include "Services/Texture.h"
#include "WorldClient/MapQuery.h"
#include "Model/Model.h"
#include "WorldClient/Shadow.h"
#include "WorldClient/Map.h"
#include "WorldClient/MapLight.h"
#include "WorldClient/MapLiquidSounds.h"
#include "WorldClient/MapLoad.h"
#include "WorldClient/MapDoodadDef.h"
#include "WorldClient/MapMem.h"
#include "WorldClient/MapWater.h"
#include "WorldClient/WaterParticulates.h"
#include "WorldClient/MapPrepare.h"
#include "WorldClient/MapPurge.h"
#include "WorldClient/WorldCommands.h"
#include "WorldClient/WorldScene.h"
#include "YStr.h"
#include "gx/GxApi.h"
#include "YErr.h"

#include <cfloat>
#include <cmath>
#include <cstring>

using namespace NQuillan;

// ---- state -------------------------------------------------------------------------------------------
uint32_t    CWorld::renderFlags;
uint32_t    CWorld::tickCount;
float       CWorld::worldTime;
// Set by SetTime and then read by Update, so SetTime has to run before Update for the water, the
// particulates and the frame history to use this frame's length.
float       CWorld::frameSeconds;
uint32_t    CWorld::frameMs;
uint32_t    CWorld::frameCounter;
float       CWorld::frameTimes[WORLD_FRAMETIMES];
// The slot of frameTimes that the next Update overwrites; it wraps, so the array holds the latest
// WORLD_FRAMETIMES frames in no particular order, which is enough for GetFramerate's sum.
uint32_t    CWorld::frameTimeIndex;
C4Vector    CWorld::waterOffsets[WORLD_WATER_OFFSETS];
// Starts as the far clip and is replaced in Update by the day/night fog's end; ModelLightsCallback
// skips objects at or beyond it.
float       CWorld::fogEnd;
uint32_t    CWorld::shadowColor = 0xFFFFFFFF;
// Mirrored in g_worldScene.playerEntity. Both copies must change together, as SetPlayerEntity and
// RemoveObject do.
CMapEntity* CWorld::playerEntity;
WORLDENTITYRENDERCALLBACK  CWorld::entityRenderCallback;
void*       CWorld::entityRenderContext;
WORLDENTITYHITTESTCALLBACK CWorld::entityHitTestCallback;
CWorldChunkRect CWorld::chunkRectHi;
CWorldChunkRect CWorld::chunkRectOuter;
CWorldChunkRect CWorld::areaRect;
CAaBox      CWorld::nearBox;
CAaBox      CWorld::farBox;
// Zero means not set: Initialize asserts on it, so SetFarClip has to come before Initialize at
// every start.
float       CWorld::farClip;
float       CWorld::nearClip = 0.1f;
float       CWorld::texLodBias;
uint32_t    CWorld::anisotropy = 1;
// The whole part of log2(anisotropy), kept in step by SetAnisotropy.
uint32_t    CWorld::anisotropyShift;
float       CWorld::lodDistance = 77.0f;
float       CWorld::textureLodDistance = 777.0f;
uint32_t    CWorld::detailDoodadDensity;
uint32_t    CWorld::detailDoodadAlphaRef = 128;
float       CWorld::detailDoodadDistSq = WORLD_DETAIL_DOODAD_DIST * WORLD_DETAIL_DOODAD_DIST;
int32_t     CWorld::chunkRadius = 1;
uint32_t    CWorld::maxLod = 3;
uint32_t    CWorld::lodLimit2 = 2;
uint32_t    CWorld::waterMaxLod = 4;
uint32_t    CWorld::waterWaves = 2;
uint32_t    CWorld::waterSpecular = 1;
uint32_t    CWorld::waterRipples = 1;
int         CWorld::simpleDoodads;
uint32_t    CWorld::shadowLevel = 1;
uint32_t    CWorld::alphaLevel = 1;
CGxTex*     CWorld::whiteTexture;
CWaterParticulates* CWorld::waterParticulates;
// The object whose lights ModelLightsCallback set up last, or null after a call without an object.
CMapBaseObj* CWorld::litObject;

namespace {

// Water offset k moves along this direction (u, v) per second.
constexpr float s_waterDirections[WORLD_WATER_OFFSETS][2] = {{-1, 0}, {-1, 1}, {0, 1}, {1, 1},
                                                             {1, 0},  {1, -1}, {0, -1}, {-1, -1}};

uint32_t s_maxTerrainVertices;       // the largest terrain pool asked for so far
uint32_t s_maxDetailVertices;
// Makes SetFarClip size the two pools of constant size once per device; Shutdown clears it.
bool     s_fixedPoolsAsked;
bool     s_detailDoodadDebug;

// Batches, matrices and the shared index arrays: blocks that are kept and reused.
template <class T>
class CWorldArena {
public:
  // The argument is the size of the first block in elements, not a limit: Take adds larger blocks
  // when it runs out.
  explicit CWorldArena(uint32_t first) : m_first(first) {}
  ~CWorldArena() {
    // The blocks are freed as raw memory and no element destructors run, so T must be a type that
    // owns nothing.
    for (uint32_t i = 0; i < m_blocks.Count(); ++i)
      YMemFree(m_blocks[i].data, "CWorldArena", YERR_KIND_TYPE, 0);
  }
  // Rewinds to the first block and keeps the memory. Pointers handed out earlier still point into
  // the blocks, but later Takes give the same elements out again.
  void Clear() {
    m_block = 0;
    m_used  = 0;
    m_count = 0;
  }
  // Returns n adjacent elements. Blocks never move or grow, so earlier pointers stay good until
  // Clear. Only a fresh block is zero-filled; after a Clear the elements hold their old contents,
  // and the caller must initialise them.
  T* Take(uint32_t n) {
    // A run never spans two blocks, so the rest of a block that is too short is left unused until
    // the next Clear. With a first block of 100 and 60 taken, a request for 50 moves on to the
    // second block.
    while (m_block < m_blocks.Count() && m_used + n > m_blocks[m_block].size) {
      ++m_block;
      m_used = 0;
    }
    if (m_block == m_blocks.Count()) {
      // Each new block doubles the last one, or takes the size of the request if that is larger:
      // after a block of 100, a request for 50 allocates 200 and one for 500 allocates 500.
      uint32_t size = m_blocks.Count() ? m_blocks[m_blocks.Count() - 1].size * 2 : m_first;
      if (size < n)
        size = n;
      Block* b = m_blocks.New();
      b->data  = static_cast<T*>(YMemAlloc(sizeof(T) * size, "CWorldArena", YERR_KIND_TYPE, YMEM_ZEROFILL));
      b->size  = size;
      m_used   = 0;
    }
    T* p = m_blocks[m_block].data + m_used;
    m_used += n;
    m_count += n;
    return p;
  }
  uint32_t Count() const { return m_count; }

private:
  struct Block {
    T*       data;
    uint32_t size;
  };
  TYGrowableArray<Block> m_blocks;
  uint32_t               m_first;
  uint32_t               m_block = 0;
  uint32_t               m_used  = 0;
  uint32_t               m_count = 0;
};

// The scratch storage of one geometry query: ClearBatches empties it, the query code fills it
// through AddBatch and the Alloc functions, and GetBatch reads it. The WORLD_MAX constants give
// only the first block sizes.
struct BatchLists {
  CWorldArena<CWorldBatch> batches{WORLD_MAX_BATCHES};
  CWorldArena<C44Matrix>   matrices{WORLD_MAX_BATCHES};
  CWorldArena<uint16_t>    vertexIndices{WORLD_MAX_VERTEX_INDICES};
  CWorldArena<uint16_t>    triIndices{WORLD_MAX_TRI_INDICES};
  // Batches may lie in several arena blocks, so batch b cannot be reached by pointer arithmetic;
  // this table holds the address of each in the order added.
  TYGrowableArray<CWorldBatch*> index;   // batch b
};

// Built on first use, so it does not depend on the order in which static objects are constructed.
// All callers share this one instance, and one query's results end where the next ClearBatches
// begins.
BatchLists& Lists() {
  static BatchLists s_lists;
  return s_lists;
}

// Texel source for whiteTexture. The buffer is static because the device reads it through the
// returned pointer after this function has left. It holds 8 by 8 texels, so the texture must not
// be created larger; at width 8 the stride is 32 bytes.
void WhiteTexels(EGxTexCommand command, uint32_t width, uint32_t, uint32_t, uint32_t, void*, uint32_t* stride,
                 const void** texels) {
  static uint32_t s_white[8 * 8];
  // The outputs are written only for the latch command; for other commands they are left as they
  // were.
  if (command != GxTex_Latch)
    return;
  for (uint32_t& t : s_white)
    t = 0xFFFFFFFF;
  *stride = width * 4;
  *texels = s_white;
}

// Goes towards minus infinity for fractions, where a plain cast would go towards zero: 3.7 becomes
// 3.2 and rounds to 3, and -0.2 becomes -0.7 and rounds to -1, so a position just off the map does
// not land in chunk 0.
int32_t FloorIndex(float value) { return (int32_t)std::lrint((double)value - 0.5); }

// Raises the minima to 0 and lowers the maxima to hi, and nothing else: {-1, 1, 5, 7} becomes {0,
// 1, 5, 7}. A rectangle wholly outside would come back with a minimum above its maximum.
CWorldChunkRect Clamped(CWorldChunkRect r, int32_t hi) {
  r.minx = r.minx < 0 ? 0 : r.minx;
  r.miny = r.miny < 0 ? 0 : r.miny;
  r.maxx = r.maxx > hi ? hi : r.maxx;
  r.maxy = r.maxy > hi ? hi : r.maxy;
  return r;
}

// The common guard of the entity functions. The tests are repeated after the assertions so that
// execution going on past a report still turns a null or wrong object away.
bool EntityOk(const CMapBaseObj* entity) {
  YASSERTTEXT(entity, "entity");
  if (!entity)
    return false;
  YASSERTTEXT(entity->GetType() & CMapBaseObj::Type_Entity, "entity->GetType() & CMapBaseObj::Type_Entity");
  return (entity->GetType() & CMapBaseObj::Type_Entity) != 0;
}

// Flag word of a new entity or doodad from the creator's flags.
uint32_t CreationFlags(uint32_t previous, uint32_t flags) {
  // Bits outside these two survive from the previous word, so the caller decides what is carried
  // over.
  uint32_t f = previous & ~(CMapEntity::Flag_Creation0 | CMapEntity::Flag_BlobShadow);
  if (flags & 1)
    f |= CMapEntity::Flag_Creation0;
  // Bit 1 works in reverse: it asks for no blob shadow. Flags 0 give a blob shadow alone, and
  // flags 3 give Creation0 without one.
  if (!(flags & 2))
    f |= CMapEntity::Flag_BlobShadow;
  return f;
}

// Returns an axis-aligned box around the transformed corners, which is in general looser than the
// rotated box: a unit cube turned 45 degrees about z becomes about 1.414 wide in x and y.
CAaBox TransformBox(const CAaBox& box, const C44Matrix& m) {
  C3Vector corners[8];
  // The bits of i choose the maximum for x, y and z in turn, so corner 5 is (max.x, min.y, max.z).
  for (uint32_t i = 0; i < 8; ++i)
    corners[i] = C3Vector((i & 1) ? box.max.x : box.min.x, (i & 2) ? box.max.y : box.min.y,
                          (i & 4) ? box.max.z : box.min.z) * m;
  return CAaBox(corners, 8);
}

// Clears the caller's handle after closing it, so a second call does nothing.
void ReleaseModel(HMODEL* model) {
  if (*model)
    HandleClose(*model);
  *model = nullptr;
}

void FreeCacheLights(CMapCacheLightList& list) {
  // Takes the head again on every pass, so the loop relies on MapMemFreeCacheLight removing the
  // light from its list.
  while (CMapCacheLight* light = list.Head())
    MapMemFreeCacheLight(light);
}

// The character textures' filter follows the trilinear flag.
uint32_t RenderFlagsProc() { return CWorld::renderFlags; }

// Frees the links to chunks; the links in a global list stay.
void FreeChunkLinks(CMapBaseObj* obj) {
  for (CMapBaseObjLink *l = obj->parentLinkList.Head(), *next; l; l = next) {
    // The successor is fetched first because freeing the link makes it unusable for stepping on.
    next = obj->parentLinkList.Next(l);
    // A link with no parent is the one made by MapLinkChild with a null parent for a global list;
    // DestroyObjectDef frees that one itself.
    if (l->parent)
      MapMemFreeLink(l);
  }
}

}  // namespace

// ---- life -------------------------------------------------------------------------------------------------
void CWorld::Initialize() {
  // Added to the word rather than assigned, so flags set before the start are kept.
  renderFlags |= WORLD_INIT_RENDERFLAGS;
  frameCounter  = 0;
  simpleDoodads = 0;
  shadowColor   = 0xFFFFFFFF;
  for (C4Vector& w : waterOffsets)
    w = C4Vector(0.0f, 0.0f, 0.0f, 1.0f);
  // Without a graphics device there is no white texture and whiteTexture keeps its value, so users
  // must allow for null.
  if (g_theGxDevicePtr)
    GxTexCreate(8, 8, GxTex_Argb8888, CGxTexFlags(), nullptr, WhiteTexels, &whiteTexture);
  detailDoodadAlphaRef = 128;
  s_detailDoodadDebug  = false;
  detailDoodadDistSq   = WORLD_DETAIL_DOODAD_DIST * WORLD_DETAIL_DOODAD_DIST;
  // fogEnd is copied from farClip further down, and a zero would put every object beyond the fog
  // until the first Update.
  YASSERTTEXT(farClip != 0.0f, "farClip != 0.0f");
  WorldSceneInitialize();
  CMap::Initialize();
  // A console variable that is not registered leaves the level at 1.
  CVar* level = CVarLookup("shadowLevel");
  shadowLevel = level ? (uint32_t)level->m_intValue : 1;
  alphaLevel  = 1;
  fogEnd      = farClip;
  nearBox = farBox = CAaBox();
  maxLod    = 3;
  lodLimit2 = 2;
  // Particle sizes are half to one and a half times the base, here about 0.014 to 0.042, and
  // positions run from -15 to 15 about the camera. The object starts disabled, so its Update and
  // Render do nothing until Enable(true).
  waterParticulates = new CWaterParticulates(1.0f / 36.0f, 30.0f, "Textures\\WaterPoop02.pxp");
  ModelSetProject2dCallback(ProjectTextureCallback);
  AnimSetGroundCallback(GroundHeightCallback, 20.0f);
  CParticleEmitter2::s_groundQuery      = GroundHeightCallback;
  CParticleEmitter2::s_groundQueryReach = PARTICLE_GROUND_REACH;
  CharCustomizationSetWorldFlagsProc(RenderFlagsProc);
  WorldRegisterCommands();
}

void CWorld::Shutdown() {
  WorldUnregisterCommands();
  WorldSceneFreeFrustums();
  CMap::Shutdown();
  if (whiteTexture)
    GxTexDestroy(whiteTexture);
  // Cleared so that a later start without a device does not find a destroyed texture here.
  whiteTexture = nullptr;
  delete waterParticulates;
  waterParticulates   = nullptr;
  ModelSetProject2dCallback(nullptr);
  CharCustomizationSetWorldFlagsProc(nullptr);
  // The device's pools go with the device: the next start sizes them again.
  s_maxTerrainVertices = s_maxDetailVertices = 0;
  s_fixedPoolsAsked    = false;
  // SetFarClip returns early on an unchanged value, so without this reset the next start with the
  // same far clip would neither size the pools nor recompute chunkRadius.
  farClip              = 0.0f;
  // Serves the same purpose for SetDetailDoodadDensity, which also ignores an unchanged value.
  detailDoodadDensity  = 0;
}

void CWorld::LoadMap(const char* mapName, const C3Vector& position) {
  YASSERTTEXT(mapName, "mapName");
  if (!mapName)
    return;
  // Comes before the load so that the chunk rectangles already surround the arrival point when
  // loading begins.
  ComputeChunkRects(position);
  MapLoad(mapName);
}

bool CWorld::IsMapLoaded() { return MapIsLoaded(); }
void CWorld::UnloadMap()   { MapUnload(); }

void CWorld::PreloadAt(const C3Vector& position) {
  ComputeChunkRects(position);
  MapPreload();
}

// tick is in milliseconds and seconds is the frame's length: tick 2500 gives a worldTime of 2.5.
// frameMs drops the fraction, so a frame of 0.0167 s counts as 16.
void CWorld::SetTime(uint32_t tick, float seconds) {
  tickCount    = tick;
  worldTime    = (float)tick * 0.001f;
  frameSeconds = seconds;
  frameMs      = (uint32_t)(seconds * 1000.0f);
}

void CWorld::SetEntityRenderCallback(WORLDENTITYRENDERCALLBACK callback, void* context) {
  entityRenderCallback = callback;
  entityRenderContext  = context;
}

void CWorld::SetEntityHitTestCallback(WORLDENTITYHITTESTCALLBACK callback) { entityHitTestCallback = callback; }

// Null is refused here like any other bad entity; the player entity is cleared by RemoveObject
// when it is removed.
void CWorld::SetPlayerEntity(CMapEntity* entity) {
  if (!EntityOk(entity))
    return;
  playerEntity              = entity;
  g_worldScene.playerEntity = entity;
}

// Derives from one position every region the frame works with: the chunk rectangle, a ring one
// chunk wider, the areas it touches and two boxes. It needs chunkRadius and farClip from
// SetFarClip.
void CWorld::ComputeChunkRects(const C3Vector& position) {
  int32_t  r  = chunkRadius;
  // Map axes are crossed and reversed against world axes: the column comes from y and the row from
  // x, and both indices grow as the coordinate falls.
  int32_t  cx = FloorIndex((WORLD_MAP_CORNER - position.y) * WORLD_CHUNK_SCALE);
  int32_t  cy = FloorIndex((WORLD_MAP_CORNER - position.x) * WORLD_CHUNK_SCALE);
  CWorldChunkRect hi = {cx - r, cx + r, cy - r, cy + r};
  // Only a rectangle that has left the map altogether is a fault; one that merely overhangs an
  // edge is cut by Clamped below. The first condition that holds supplies the report's text.
  const char* fault = hi.maxx <= 0               ? "chunkRectHi.maxx > 0"
                      : hi.minx > WORLD_CHUNKS   ? "chunkRectHi.minx <= (64*16)"
                      : hi.maxy <= 0             ? "chunkRectHi.maxy > 0"
                      : hi.miny > WORLD_CHUNKS   ? "chunkRectHi.miny <= (64*16)"
                                                 : nullptr;
  if (fault) {
    // A position off the map (a server's camera, a bad teleport) is reported and taken at the
    // nearest point of the map.
    YErrReportError(YERR_ASSERTION, __FILE__, __LINE__, fault, 1, 0);
    C3Vector clamped = position;
    clamped.x = std::fmax(-WORLD_MAP_CORNER, std::fmin(WORLD_MAP_CORNER, clamped.x));
    clamped.y = std::fmax(-WORLD_MAP_CORNER, std::fmin(WORLD_MAP_CORNER, clamped.y));
    cx = FloorIndex((WORLD_MAP_CORNER - clamped.y) * WORLD_CHUNK_SCALE);
    cy = FloorIndex((WORLD_MAP_CORNER - clamped.x) * WORLD_CHUNK_SCALE);
    hi = {cx - r, cx + r, cy - r, cy + r};
  }
  chunkRectHi    = Clamped(hi, WORLD_CHUNKS - 1);
  // Widens the rectangle that is already clamped, then clamps again, so at a map edge the ring is
  // missing on that side.
  chunkRectOuter = Clamped({chunkRectHi.minx - 1, chunkRectHi.maxx + 1, chunkRectHi.miny - 1, chunkRectHi.maxy + 1},
                           WORLD_CHUNKS - 1);
  // An area is 16 chunks wide, and after clamping the indices are not negative, so the shift is a
  // plain division. With radius 1 at column 500 the chunks are 499 to 501, the outer ring 498 to
  // 502 and the area column 31.
  areaRect = {chunkRectOuter.minx >> 4, chunkRectOuter.maxx >> 4, chunkRectOuter.miny >> 4, chunkRectOuter.maxy >> 4};
  // Both boxes are centred on the position as passed in, even when the rectangles were taken from
  // the clamped one.
  nearBox  = CAaBox(position - C3Vector(150.0f), position + C3Vector(150.0f));
  farBox   = CAaBox(position - C3Vector(farClip), position + C3Vector(farClip));
}

// The per-frame set-up before drawing. The rectangles, the boxes and the new frame number are in
// place before the scene and the map are prepared, so both work on the same frame.
void CWorld::Prepare(const C3Vector& position, const C3Vector& target) {
  ActivityPush(ACTIVITY_WORLD);
  ComputeChunkRects(position);
  ++frameCounter;
  WorldScenePrepare(position, target);
  MapPrepare();
  ActivityPop(ACTIVITY_WORLD);
}

void CWorld::Update() {
  ActivityPush(ACTIVITY_WORLD);
  frameTimes[frameTimeIndex] = frameSeconds;
  frameTimeIndex             = (frameTimeIndex + 1) % WORLD_FRAMETIMES;
  // Each offset moves at one unit per second along its direction, so after a frame of 0.02 s
  // offset 1 has moved by (-0.02, 0.02). Diagonal offsets therefore travel about 1.414 times as
  // fast.
  for (uint32_t k = 0; k < WORLD_WATER_OFFSETS; ++k) {
    float* uv[2] = {&waterOffsets[k].x, &waterOffsets[k].y};
    for (uint32_t i = 0; i < 2; ++i) {
      *uv[i] += s_waterDirections[k][i] * frameSeconds;
      // Both directions restart at 0, so long sessions keep their precision.
      if (*uv[i] >= WORLD_WATER_WRAP || *uv[i] <= -WORLD_WATER_WRAP)
        *uv[i] = 0.0f;
    }
  }
  MapUpdate();
  UpdateDayNight(0, nullptr);
  // Read after UpdateDayNight so that it is this frame's value.
  fogEnd = DayNightGetInfo()->fog.end;
  // Particulates are not updated while the camera is out of liquid, so their remembered camera
  // position grows old. On the next Update a move longer than the cube's side scatters them anew,
  // and a shorter one is wrapped as usual.
  if ((renderFlags & WRF_PARTICULATES) && GetCameraLiquid() != WORLD_LIQUID_NONE && waterParticulates)
    waterParticulates->Update(frameSeconds);
  ActivityPop(ACTIVITY_WORLD);
}

// Fills the inputs of the day/night record, runs it, and copies its results to the world's state.
// The inputs must be written before the update call, and the results read after it. A null
// position means the scene camera's.
void CWorld::UpdateDayNight(int force, const C3Vector* position) {
  DayNightInfo* info  = DayNightGetInfo();
  info->cameraPos     = position ? *position : g_worldScene.cameraPos;
  info->cameraForward = g_worldScene.viewDir;
  info->nearValue     = nearClip * 3.0f;
  info->farClip       = farClip;
  info->frameSeconds  = frameSeconds;
  if (force) {
    DayNightForceUpdate();
  } else {
    DayNightUpdate();
  }
  // Replaces whatever SetShadowColor stored, so a colour set there lasts only until the next call
  // of this function.
  shadowColor                    = info->shadowColor.Packed();
  // A reference to the shared record, changed in place; CreateEntity takes its ambient colour as
  // the starting light of new entities.
  CGxLight& shading      = MapShadingRecord();
  shading.m_position     = info->lightDirection;
  shading.m_ambColor     = info->ambient;
  shading.m_dirColor     = info->diffuse;
  shading.m_specColor    = info->light.Color(DNW_SUN);
  shading.m_ambIntensity = 1.0f;
}

void CWorld::SetFogState() {
  const DayNightInfo* info = DayNightGetInfo();
  GxRsSet(GxRs_FogStart, info->fog.start);
  GxRsSet(GxRs_FogEnd, info->fog.end);
  GxRsSet(GxRs_FogColor, info->fog.color);
}

namespace {
// Adapts the member function to the scene's callback form; the quad count that Render returns is
// not needed here.
void DrawParticulates(void* particulates, void*) { static_cast<CWaterParticulates*>(particulates)->Render(); }
}  // namespace

void CWorld::Render() {
  ActivityPush(ACTIVITY_WORLD);
  // True only if this call has to turn the switch off, so a switch that was already off is not
  // turned on at the end.
  bool masterOff = (renderFlags & WRF_NOMASTER8) && GxMasterEnable(8);
  if (masterOff)
    GxMasterEnableSet(8, 0);
  WorldSceneRender();
  // Same condition as in Update, so particulates are handed to the scene only in the state in
  // which they are moved.
  if ((renderFlags & WRF_PARTICULATES) && GetCameraLiquid() != WORLD_LIQUID_NONE && waterParticulates)
    ModelSceneAddObject(C3Vector(0.0f), 0, DrawParticulates, waterParticulates, waterParticulates);
  if (masterOff)
    GxMasterEnableSet(8, 1);
  ActivityPop(ACTIVITY_WORLD);
}

void CWorld::RenderDetailDoodads() {
  ActivityPush(ACTIVITY_WORLD);
  WorldSceneRenderDetailDoodads();
  ActivityPop(ACTIVITY_WORLD);
}

// ---- objects --------------------------------------------------------------------------------------------------
CMapEntity* CWorld::CreateEntity(uintptr_t owner3, HMODEL model, uint32_t owner1, uint32_t owner2, uint32_t flags) {
  CMapEntity* entity = MapMemAllocEntity();
  YASSERTTEXT(entity, "entity");
  if (!entity)
    return nullptr;
  // The entity holds its own reference to the model, released in RemoveObject; the caller still
  // owns the handle it passed.
  entity->model    = model ? HandleDuplicate(model) : nullptr;
  entity->owner1   = owner1;
  entity->owner2   = owner2;
  entity->owner3   = owner3;
  // A place far from the map, held until MoveObject gives the real one.
  entity->position = C3Vector(10000000.0f);
  // With fade equal to its target the entity starts fully shown and has no fade to run.
  entity->fade = entity->fadeTarget = 1.0f;
  entity->mapObjDef      = nullptr;
  entity->mapObjDefGroup = nullptr;
  entity->flags          = 0;
  entity->entityFlags    = CreationFlags(entity->entityFlags, flags);
  const CImVector& c     = MapShadingRecord().m_ambColor;   // the global light's, as the entity's lighting takes
  // Current and target colours start equal, so there is no difference to blend away in a new
  // entity.
  entity->lightColor[0] = entity->targetColor[0] = c.r;
  entity->lightColor[1] = entity->targetColor[1] = c.g;
  entity->lightColor[2] = entity->targetColor[2] = c.b;
  return entity;
}

CMapDoodadDef* CWorld::CreateDoodad(const void* nameOrOwner, HMODEL model, const C44Matrix& mat, uint32_t flags) {
  CMapDoodadDef* doodad = MapMemAllocDoodadDef();
  YASSERTTEXT(doodad, "doodad");
  if (!doodad)
    return nullptr;
  doodad->model       = model ? HandleDuplicate(model) : nullptr;
  doodad->nameOrOwner = nameOrOwner;
  // Flag_AnimateCulled is cleared from the old word first, since CreationFlags keeps the bits it
  // does not manage; flag 4 then sets it again if asked.
  doodad->doodadFlags = CreationFlags(doodad->doodadFlags & ~CMapEntity::Flag_AnimateCulled, flags);
  if (flags & 4)
    doodad->doodadFlags |= CMapEntity::Flag_AnimateCulled;
  doodad->flags = 1;
  doodad->mat   = mat;
  // The length of the matrix's first row stands for the whole scale, which is exact only for
  // uniform scaling: a row of (0, 2, 0) gives 2.
  float sq      = mat.a0 * mat.a0 + mat.a1 * mat.a1 + mat.a2 * mat.a2;
  doodad->scale    = CMath::sqrt(sq);
  doodad->position = C3Vector(mat.d0, mat.d1, mat.d2);
  doodad->invMat   = C44Matrix::Identity();
  // Comes after the model and the matrix are stored, and before the doodad is linked.
  MapSetDoodadBoundsFromModel(doodad);
  CMapEntity::LinkBelow(doodad);
  return doodad;
}

// Returns the doodad's own handle without duplicating it, so the caller must not close it and must
// duplicate it to keep it beyond the doodad's life.
HMODEL CWorld::GetDoodadModel(CMapBaseObj* entity) {
  YASSERTTEXT(entity && (entity->GetType() & CMapBaseObj::Type_DoodadDef),
              "entity->GetType() & CMapBaseObj::Type_DoodadDef");
  if (!entity || !(entity->GetType() & CMapBaseObj::Type_DoodadDef))
    return nullptr;
  return static_cast<CMapDoodadDef*>(entity)->model;
}

void CWorld::SetDoodadCallback(CMapBaseObj* doodad, DOODADCALLBACK callback, void* data) {
  YASSERTTEXT(doodad && (doodad->GetType() & CMapBaseObj::Type_DoodadDef),
              "doodad->GetType() & CMapBaseObj::Type_DoodadDef");
  if (!doodad || !(doodad->GetType() & CMapBaseObj::Type_DoodadDef))
    return;
  static_cast<CMapDoodadDef*>(doodad)->callback     = callback;
  static_cast<CMapDoodadDef*>(doodad)->callbackData = data;
}

// Takes position, uniform scale, rotation and bounds from one matrix. localBox is in the object's
// own space. Entities are placed again at the end, which is why the new position and bounds are
// stored first.
void CWorld::MoveObject(CMapBaseObj* baseObj, const C44Matrix& m, const CAaBox& localBox) {
  YASSERTTEXT(baseObj, "baseObj");
  if (!baseObj)
    return;
  uint32_t kinds = CMapBaseObj::Type_Entity | CMapBaseObj::Type_DoodadDef;
  YASSERTTEXT(baseObj->GetType() & kinds,
              "baseObj->GetType() & (CMapBaseObj::Type_Entity | CMapBaseObj::Type_DoodadDef)");
  if (!(baseObj->GetType() & kinds))
    return;
  ActivityPush(ACTIVITY_WORLD);
  baseObj->position = C3Vector(m.d0, m.d1, m.d2);
  float s           = std::sqrt(m.a0 * m.a0 + m.a1 * m.a1 + m.a2 * m.a2);
  baseObj->scale    = s;
  // A zero scale is handled apart because removing it from the rotation would divide by zero.
  // Otherwise the linear part is divided by s so that the quaternion is built from a pure
  // rotation; at exactly 1 the division is skipped.
  if (s == 0.0f)
    baseObj->orientation = C4Quaternion();   // nothing to take a rotation from
  else
    baseObj->orientation = C4Quaternion::FromC33Matrix(s == 1.0f ? m.Linear() : m.Linear() * (1.0f / s));
  baseObj->bbox         = TransformBox(localBox, m);
  // The sphere encloses the world box, not just the object: a box 2 units on each side has a
  // radius of about 1.73.
  baseObj->sphereCenter = (baseObj->bbox.min + baseObj->bbox.max) * 0.5f;
  baseObj->sphereRadius = (baseObj->bbox.max - baseObj->sphereCenter).Mag();
  if (baseObj->GetType() & CMapBaseObj::Type_DoodadDef)
    static_cast<CMapDoodadDef*>(baseObj)->mat = m;
  if (baseObj->GetType() & CMapBaseObj::Type_Entity)
    static_cast<CMapEntity*>(baseObj)->Place();
  ActivityPop(ACTIVITY_WORLD);
}

void CWorld::UpdateEntity(CMapEntity* entity) {
  if (EntityOk(entity))
    entity->Update();
}

// The sense is reversed: a nonzero value sets Flag_NoShadow and so turns the shadow off.
void CWorld::SetEntityFlag(CMapEntity* entity, int on) {
  if (!EntityOk(entity))
    return;
  if (on)
    entity->entityFlags |= CMapEntity::Flag_NoShadow;
  else
    entity->entityFlags &= ~CMapEntity::Flag_NoShadow;
}

// For objects from CreateEntity and CreateDoodad. Parent links go first, while the object is still
// whole; what it owns is released next and its memory last. The pointer must not be used
// afterwards.
void CWorld::RemoveObject(CMapBaseObj* entity) {
  YASSERTTEXT(entity, "entity");
  if (!entity)
    return;
  uint32_t type = entity->GetType();
  if (!(type & (CMapBaseObj::Type_Entity | CMapBaseObj::Type_DoodadDef))) {
    YASSERTTEXT(false, "CWorld::RemoveObject(): unhandled type");
    return;
  }
  MapUnlinkFromParents(entity);
  if (type & CMapBaseObj::Type_DoodadDef) {
    CMapDoodadDef* d = static_cast<CMapDoodadDef*>(entity);
    // Taken out of the scene's list before the purge, so the list does not keep a link inside a
    // purged doodad.
    d->sceneLink.Unlink();
    MapPurgeDoodadDef(d);
    return;
  }
  CMapEntity* e = static_cast<CMapEntity*>(entity);
  ReleaseModel(&e->model);
  FreeCacheLights(e->cacheLights);
  // Without this both player pointers would go on naming an entity that has been returned to its
  // pool.
  if (playerEntity == e)
    playerEntity = g_worldScene.playerEntity = nullptr;
  MapMemFreeEntity(e);
}

// ---- static placements -------------------------------------------------------------------------------------------
CMapBaseObj* CWorld::CreateObjectDef(const char* fileName, const C3Vector& position, float facing, uint32_t extra,
                                     int placeNow, uint32_t owner1, uint32_t owner2) {
  CMapBaseObj* obj = nullptr;
  // Searches for the extension anywhere in the name and ignores case, so "Keep.QMO" becomes a map
  // object. Any other name, and also a null one, goes to the doodad branch.
  if (fileName && YStrStrI(fileName, ".qmo")) {
    CMapObjDef* def = MapCreateMapObjDef(fileName, position, facing, extra);
    YASSERTTEXT(def, "mapObjDef");
    if (!def)
      return nullptr;
    def->owner1 = owner1;
    def->owner2 = owner2;
    // The null parent marks this as the global list's link, which FreeChunkLinks leaves and
    // DestroyObjectDef frees.
    MapLinkChild(def, nullptr, &MapGlobalMapObjDefLinks());
    obj = def;
  } else {
    CMapDoodadDef* def = MapCreateDoodadDef(fileName, position, facing, extra);
    YASSERTTEXT(def, "doodadDef");
    if (!def)
      return nullptr;
    def->owner1 = owner1;
    def->owner2 = owner2;
    MapLinkChild(def, nullptr, &MapGlobalDoodadDefLinks());
    obj = def;
  }
  if (placeNow) {
    // A copy, because the snap may change the position and the placement must use the changed one.
    C3Vector placed = position;
    MapSnapObjectDef(obj, &placed, facing);
    if (obj->GetType() & CMapBaseObj::Type_MapObjDef)
      MapPlaceMapObjDef(static_cast<CMapObjDef*>(obj), placed, facing);
    else
      MapPlaceDoodadDef(static_cast<CMapDoodadDef*>(obj), placed, facing);
  }
  return obj;
}

// With setPlacement zero the object goes exactly to the given position. An object that is not a
// map object is cast to a doodad without a check, so only results of CreateObjectDef may be
// passed.
void CWorld::UpdateObjectDef(CMapBaseObj* baseObj, const C3Vector& position, float facing, int setPlacement) {
  YASSERTTEXT(baseObj, "baseObj");
  if (!baseObj)
    return;
  C3Vector placed = position;
  if (setPlacement)
    MapSnapObjectDef(baseObj, &placed, facing);
  if (baseObj->GetType() & CMapBaseObj::Type_MapObjDef)
    MapPlaceMapObjDef(static_cast<CMapObjDef*>(baseObj), placed, facing);
  else
    MapPlaceDoodadDef(static_cast<CMapDoodadDef*>(baseObj), placed, facing);
}

bool CWorld::ObjectDefContainsPoint(CMapBaseObj* baseObj, const C3Vector& point) {
  if (!baseObj || !(baseObj->GetType() & CMapBaseObj::Type_MapObjDef))
    return false;
  // The volume is described in the object's own space, so the world point is first taken there
  // with the inverse placement.
  CMapObjDef* def = static_cast<CMapObjDef*>(baseObj);
  return def->mapObj && def->mapObj->IsInsideConvexVolume(point * def->invMat);   // none: its file did not read
}

// No placement matrix is applied here: the box is that of the map object's or the model's own
// data. A null object, or one without data, gives a default box.
CAaBox CWorld::GetObjectBounds(CMapBaseObj* baseObj) {
  CAaBox box;
  if (!baseObj)
    return box;
  if (baseObj->GetType() & CMapBaseObj::Type_MapObjDef) {
    CMapObjDef* mapObjDef = static_cast<CMapObjDef*>(baseObj);
    if (mapObjDef->mapObj)   // none when its file did not read
      box = mapObjDef->mapObj->GetBounds();
  } else if (baseObj->GetType() & CMapBaseObj::Type_DoodadDef) {
    if (HMODEL model = static_cast<CMapDoodadDef*>(baseObj)->model)
      ModelGetBoundingBox(model, &box);
  }
  return box;
}

void CWorld::ShowObjectDef(CMapBaseObj* baseObj, int show) {
  if (!baseObj)
    return;
  if (show)
    baseObj->flags &= ~CMapBaseObj::Flag_Hidden;
  else
    baseObj->flags |= CMapBaseObj::Flag_Hidden;
}

void CWorld::DestroyObjectDef(CMapBaseObj* baseObj) {
  YASSERTTEXT(baseObj, "baseObj");
  if (!baseObj)
    return;
  // Chunk links go first, so that what remains at the head is the global link; the object itself
  // is purged only when nothing links to it.
  FreeChunkLinks(baseObj);
  if (CMapBaseObjLink* global = baseObj->parentLinkList.Head())
    MapMemFreeLink(global);
  if (baseObj->GetType() & CMapBaseObj::Type_MapObjDef)
    MapPurgeMapObjDef(static_cast<CMapObjDef*>(baseObj));
  else
    MapPurgeDoodadDef(static_cast<CMapDoodadDef*>(baseObj));
}

// ---- queries ----------------------------------------------------------------------------------------------------
uint32_t CWorld::GetAreaId(float x, float y) { return MapIsLoaded() ? CMap::GetAreaId(x, y) : 0; }
// Without a map the result is 0, which a caller cannot tell from a real height of 0.
float    CWorld::GetHeight(float x, float y) { return MapIsLoaded() ? CMap::GetHeight(x, y) : 0.0f; }

bool CWorld::Intersect(const C3Vector& start, const C3Vector& end, C3Vector* hit, float* dist, uint32_t flags) {
  YASSERTTEXT(dist && *dist >= 0.0f && *dist <= 1.0f, "*dist >= 0.0f && *dist <= 1.0f");
  // dist goes in as the fraction of the segment to search, 1 for all of it. The negated form also
  // refuses NaN. It returns before ActivityPush, so the push and pop stay balanced.
  if (!dist || !(*dist >= 0.0f && *dist <= 1.0f))
    return false;
  ActivityPush(ACTIVITY_WORLD);
  bool result = CMap::Intersect(start, end, hit, dist, flags);
  ActivityPop(ACTIVITY_WORLD);
  return result;
}

bool CWorld::IntersectEntitySegment(const C3Vector segment[2], float* dist, C4Plane* facet, uint32_t flags) {
  ActivityPush(ACTIVITY_WORLD);
  bool result = CMap::IntersectFacet(segment, dist, facet, flags);
  ActivityPop(ACTIVITY_WORLD);
  return result;
}

void CWorld::GetFacets(const CAaBox& box, CWorldFacetList* facets, uint32_t flags) {
  ActivityPush(ACTIVITY_WORLD);
  CMap::GetFacets(box, facets, flags);
  ActivityPop(ACTIVITY_WORLD);
}

void CWorld::GetFacetsInFrustum(const CWFrustum& frustum, CWorldFacetList* facets, uint32_t flags) {
  ActivityPush(ACTIVITY_WORLD);
  CMap::GetFacetsInFrustum(frustum, facets, flags);
  ActivityPop(ACTIVITY_WORLD);
}

// Results are gathered in locals and copied only on success, so level and flow keep their values
// when no liquid is found. Either pointer may be null.
uint32_t CWorld::QueryLiquid(const C3Vector& point, float* level, C3Vector* flow) {
  if (!MapIsLoaded())
    return WORLD_LIQUID_NONE;
  uint32_t family = 0, bit7 = 0;
  float    l      = 0.0f;
  C3Vector f(0.0f);
  if (!CMap::QueryLiquid(point, &family, &l, &f, &bit7))
    return WORLD_LIQUID_NONE;
  if (level)
    *level = l;
  if (flow)
    *flow = f;
  return family;
}

uint32_t CWorld::GetCameraLiquid() { return g_worldScene.cameraLiquid; }

// Reports what the entity has stored rather than asking the map, and only while Flag_LiquidValid
// is set. On false, no output is written.
bool CWorld::GetEntityLiquidStatus(CMapEntity* entity, float* level, C3Vector* flow, uint32_t* kind, bool* submerged) {
  if (!EntityOk(entity) || !(entity->entityFlags & CMapEntity::Flag_LiquidValid))
    return false;
  if (level)
    *level = entity->liquidLevel;
  if (flow)
    *flow = entity->liquidFlow;
  if (kind)
    *kind = entity->liquidKind;
  if (submerged)
    *submerged = (entity->entityFlags & CMapEntity::Flag_Submerged) != 0;
  return true;
}

bool CWorld::IsEntityInMapObj(CMapEntity* entity) {
  return EntityOk(entity) && (entity->entityFlags & CMapEntity::Flag_InMapObj);
}

namespace {
bool PolygonMaterial(const CMapObj* mapObj, const SMOPoly* poly, uint32_t* material) {
  YASSERTTEXT(poly->materialId < mapObj->materialCount, "mtlId < materialCount");
  YASSERTTEXT(mapObj->materialList != nullptr, "materialList != 0");
  // Checked again after the assertions, since the index comes from the map object's data and would
  // otherwise read past the list.
  if (poly->materialId >= mapObj->materialCount || !mapObj->materialList)
    return false;
  *material = mapObj->materialList[poly->materialId].groundMaterial;
  return true;
}
}  // namespace

bool CWorld::QueryEntityMaterial(CMapEntity* entity, uint32_t* material) {
  YASSERTTEXT(entity, "entity");
  if (!entity || !material)
    return false;
  // The probe runs from a third of a unit above the entity's position to a third below, so a
  // surface slightly above or below it is still met.
  C3Vector start = entity->position + C3Vector(0, 0, 1.0f / 3.0f);
  C3Vector end   = entity->position - C3Vector(0, 0, 1.0f / 3.0f);
  if (!(entity->entityFlags & CMapEntity::Flag_InMapObj)) {
    float    dist   = 1.0f;
    SMOPoly* poly   = nullptr;
    CMapObj* mapObj = nullptr;
    // Outside map objects, a map object's surface under the entity wins over the terrain beneath
    // it; the terrain is asked only if none is hit.
    if (MapIntersectMapObjs(start, end, 0, 8, &dist, &poly, &mapObj) && poly && mapObj)
      return PolygonMaterial(mapObj, poly, material);
    return CMap::GetTerrainType(entity->position, material);
  }
  CMapObjDef*      def      = nullptr;
  CMapObj*         mapObj   = nullptr;
  CMapObjDefGroup* defGroup = nullptr;
  CMapObjGroup*    group    = nullptr;
  if (!entity->GetMapObjAndGroup(&def, &mapObj, &defGroup, &group) || !group)
    return false;
  float dist = 1.0f;
  // The shared batch lists are used as scratch here: emptying them ends any earlier result, and
  // ensures that a count above zero comes from this query.
  ClearBatches();
  if (!group->QuerySegment(def, start * def->invMat, end * def->invMat, &dist, 8) || !GetBatchCount())
    return false;
  // The first triangle index of the first batch is taken as the polygon that was hit.
  uint32_t poly = GetBatch(0).triIndices[0];
  YASSERTTEXT(poly < group->polyCount, "poly < polyCount");
  YASSERTTEXT(group->polyList, "polyList");
  return poly < group->polyCount && PolygonMaterial(mapObj, &group->polyList[poly], material);
}

// Returns true on every path, bad arguments included, so the answer lies in slots and delta. With
// bad arguments the slots are not even cleared.
bool CWorld::QueryLiquidSounds(CMapEntity* entity, uint32_t slots[9], float radius, float* delta) {
  YASSERTTEXT(slots, "lbool");
  YASSERTTEXT(delta, "ldelta");
  YASSERTTEXT(radius > 0.0f && radius < 16, "radius > 0.0f && radius < 16");
  if (!slots || !delta || !EntityOk(entity))
    return true;
  float distances[9];
  for (uint32_t i = 0; i < 9; ++i) {
    slots[i]     = 0;
    // The same distances go to both queries, so the terrain query can compare with what the map
    // object query found.
    distances[i] = FLT_MAX;
  }
  if (entity->entityFlags & CMapEntity::Flag_InMapObj) {
    // Heard from inside: the terrain only when an exterior group lies within one portal.
    uint32_t minDepth = 9999;
    entity->QueryMapObjLiquidSounds(slots, delta, distances, &minDepth);
    if (minDepth > 1)
      return true;
  }
  MapQueryLiquidSounds(entity->position, slots, radius, delta, distances);
  return true;
}

bool CWorld::QueryPoint(const CAaBox& box, uint32_t flags) { return CMap::CollectBatches(box, flags); }

bool CWorld::QueryEntityGroupFlag(CMapEntity* entity, bool* flag) {
  if (!EntityOk(entity) || !(entity->entityFlags & CMapEntity::Flag_InMapObj))
    return false;
  CMapObjDef*      def      = nullptr;
  CMapObj*         mapObj   = nullptr;
  CMapObjDefGroup* defGroup = nullptr;
  CMapObjGroup*    group    = nullptr;
  bool inside = entity->GetMapObjAndGroup(&def, &mapObj, &defGroup, &group);
  YASSERTTEXT(inside, "entity->GetMapObjAndGroup(mapObjDef, mapObj, mapObjDefGroup, mapObjGroup)");
  if (!inside || !group)
    return false;
  *flag = (group->flags & 0x8000) != 0;
  return true;
}

// A flagged map object group answers first; otherwise the flags of the area at the position
// decide. An area id without a record gives false.
bool CWorld::IsBreathArea(CMapEntity* entity, uint32_t, const C3Vector& position) {
  if (EntityOk(entity) && (entity->entityFlags & CMapEntity::Flag_InMapObj)) {
    CMapObjDef*      def      = nullptr;
    CMapObj*         mapObj   = nullptr;
    CMapObjDefGroup* defGroup = nullptr;
    CMapObjGroup*    group    = nullptr;
    if (entity->GetMapObjAndGroup(&def, &mapObj, &defGroup, &group) && group && (group->flags & 0x1))
      return true;
  }
  const AreaTableRec* area = g_areaTableDB.GetRecord((int32_t)GetAreaId(position.x, position.y));
  return area && (area->m_Flags & 0x1);
}

// With an entity the position is not used: the fog comes from the map object the entity is in.
// Only a null entity asks by position.
bool CWorld::QueryFog(CMapEntity* entity, const C3Vector& position, SMOFogSetting fogs[2], float* strength) {
  if (!entity)
    return MapQueryMapObjFog(position, fogs, strength);
  return EntityOk(entity) && entity->QueryMapObjFog(fogs, strength);
}

// Here and in the similar functions below, the check must stay on the left of the &&, because it
// keeps a null entity from being dereferenced.
bool CWorld::GetEntityMapObjName(CMapEntity* entity, const char** name) {
  return EntityOk(entity) && entity->GetMapObjName(name);
}
bool CWorld::GetEntityMapObjGroupName(CMapEntity* entity, const char** name, uint32_t* groupIndex) {
  return EntityOk(entity) && entity->GetMapObjGroupName(name, groupIndex);
}
bool CWorld::GetEntityMapObjFileName(CMapEntity* entity, const char** name) {
  return EntityOk(entity) && entity->GetMapObjFileName(name);
}
bool CWorld::GetEntityMapObjGroupInfo(CMapEntity* entity, const CAaBox& box, CWorldMinimapQuadList* quads) {
  return EntityOk(entity) && quads && entity->GetMapObjGroupInfo(box, quads);
}
bool CWorld::GetEntityMapObjIds(CMapEntity* entity, uint32_t* mapObjId, uint32_t* defId, uint32_t* groupIndex) {
  return EntityOk(entity) && entity->GetMapObjIds(mapObjId, defId, groupIndex);
}
bool CWorld::GetEntityMapObjTransforms(CMapEntity* entity, C44Matrix* placement, C44Matrix* inverse) {
  return EntityOk(entity) && entity->GetMapObjTransforms(placement, inverse);
}
bool CWorld::GetEntityMapObjAreaRecords(CMapEntity* entity, const QMOAreaTableRec** group,
                                        const QMOAreaTableRec** whole) {
  return EntityOk(entity) && entity->GetMapObjAreaRecords(group, whole);
}

// Stops the build if the counters change without the public size, which would let MapGetDebugStats
// run past the caller's array.
static_assert(WORLD_DEBUG_STATS == 2 * MapMem_Counters, "the debug statistics are the pools' two blocks");
void CWorld::GetDebugStats(uint32_t stats[WORLD_DEBUG_STATS]) { MapGetDebugStats(stats); }

// Reads all five parameters, so the caller's array must hold at least that many.
void CWorld::AddWaterRipple(const C3Vector& position, const float parameters[5]) {
  MapWaterAddRipple(position, parameters[0], parameters[1], parameters[2], parameters[3], parameters[4]);
}

float CWorld::GetFramerate() {
  float sum = 0.0f;
  for (float t : frameTimes)
    sum += t;
  float average = sum * 0.033333335f;
  // Caps the result at 100 and avoids a division by zero before any frame is recorded. A sum of
  // 0.5 s scales to about 0.0167 and gives 60; a scaled value of 0.005 gives 100, not 200.
  return average < 0.01f ? 100.0f : 1.0f / average;
}

const char*     CWorld::GetCameraGroupName() { return g_worldScene.camGroupName; }
const C3Vector& CWorld::GetCameraPosition()  { return g_worldScene.cameraPos; }
const C3Vector& CWorld::GetCameraTarget()    { return g_worldScene.cameraTarget; }

// ---- settings ------------------------------------------------------------------------------------------------
void CWorld::SetFarClip(float value) {
  if (value == farClip)
    return;
  farClip     = value;
  // One chunk more than the whole chunks within the clip distance, so the part of a chunk left
  // over at the rim is covered.
  chunkRadius = 1 + (int32_t)(value * WORLD_CHUNK_SCALE);
  uint32_t r2 = (uint32_t)(chunkRadius * chunkRadius);
  uint32_t vertices = 2 * r2 * 145;
  // The pool only grows: a smaller far clip keeps the largest size asked for. A radius of 10 asks
  // for 2 * 100 * 145 = 29000 vertices and 6 * 100 * 256 = 153600 indices.
  if (vertices > s_maxTerrainVertices) {
    s_maxTerrainVertices = vertices;
    GxBufSetPoolSize(1, 0, vertices, 6 * r2 * 256);
  }
  if (!s_fixedPoolsAsked) {
    s_fixedPoolsAsked = true;
    GxBufSetPoolSize(1, 2, 0x18000, 0x20000);
    GxBufSetPoolSize(1, 8, 0x10000, 0x10000);
  }
}

void CWorld::SetNearClip(float value) { nearClip = value; }
void CWorld::SetTexLodBias(float bias) { texLodBias = bias; }

void CWorld::SetAnisotropy(uint32_t a) {
  anisotropy      = a;
  anisotropyShift = 0;
  // Counts halvings, giving the whole part of log2: 16 gives 4, 6 gives 2, and 0 or 1 gives 0.
  for (uint32_t v = a; v >= 2; v >>= 1)
    ++anisotropyShift;
}

bool CWorld::SetLodDistance(float distance) {
  // A value out of range is refused and the old one kept, not clamped. Written as a negation, the
  // test refuses NaN too.
  if (!(distance >= 50.0f && distance <= 250.0f))
    return false;
  lodDistance = distance;
  return true;
}

bool CWorld::SetTextureLodDistance(float distance) {
  if (!(distance >= 80.0f && distance <= 777.0f))
    return false;
  textureLodDistance = distance;
  return true;
}

void CWorld::SetDetailDoodadDensity(uint32_t density) {
  if (density == detailDoodadDensity)
    return;
  detailDoodadDensity = density;
  // Doodads already built follow the old density, so they are dropped after the new value is
  // stored.
  CMap::FreeDetailDoodads();
  uint32_t side = 2 + (uint32_t)(WORLD_DETAIL_DOODAD_DIST * WORLD_CHUNK_SCALE);
  uint32_t n    = density * side * side;
  // Grows only, like the terrain pool. With a side of 5 and a density of 8, n is 200, which asks
  // for 25600 vertices and 38400 indices.
  if (n * 128 > s_maxDetailVertices) {
    s_maxDetailVertices = n * 128;
    GxBufSetPoolSize(2, 3, n * 128, n * 192);
  }
}

void CWorld::SetShadowColor(uint32_t argb) { shadowColor = argb; }

// ---- services to the terrain ----------------------------------------------------------------------------------
void CWorld::ClearBatches() {
  BatchLists& l = Lists();
  l.batches.Clear();
  l.matrices.Clear();
  l.vertexIndices.Clear();
  l.triIndices.Clear();
  l.index.SetCount(0);
}

// The batch is reset by assignment because a reused arena element still holds an earlier query's
// batch.
CWorldBatch* CWorld::AddBatch() {
  BatchLists&  l = Lists();
  CWorldBatch* b = l.batches.Take(1);
  *b             = CWorldBatch{};
  *l.index.New() = b;
  return b;
}

C44Matrix* CWorld::AddBatchMatrix() {
  C44Matrix* m = Lists().matrices.Take(1);
  *m           = C44Matrix::Identity();
  return m;
}

// The returned indices are not cleared, here and in AllocTriIndices, so the caller must write all
// count entries before they are read.
uint16_t* CWorld::AllocVertexIndices(uint32_t count) { return Lists().vertexIndices.Take(count); }
uint16_t* CWorld::AllocTriIndices(uint32_t count)    { return Lists().triIndices.Take(count); }
uint32_t  CWorld::GetBatchCount()                    { return Lists().index.Count(); }

const CWorldBatch& CWorld::GetBatch(uint32_t b) {
  static const CWorldBatch s_none{};
  BatchLists& l = Lists();
  YASSERTTEXT(b < l.index.Count(), "b < nBatches");
  // An index out of range yields a shared empty batch, so the returned reference is valid in
  // either case.
  return b < l.index.Count() ? *l.index[b] : s_none;
}

// Turns the collected batches into world-space triangles with planes and appends them to the list.
// Run it after a query and before the next ClearBatches.
void CWorld::AddBatchFacets(CWorldFacetList* list, uint32_t tag1, uint32_t tag2) {
  if (!list)
    return;
  for (uint32_t b = 0; b < GetBatchCount(); ++b) {
    const CWorldBatch& batch = GetBatch(b);
    if (!batch.vertices || !batch.vertexIndices)
      continue;
    C44Matrix identity;
    // A batch without a matrix has its vertices in world space already, so they pass through
    // unchanged.
    const C44Matrix& m = batch.matrix ? *batch.matrix : identity;
    // The bound drops an incomplete last triangle: 7 indices give the triangles at 0 and 3 only.
    for (uint32_t t = 0; t + 2 < batch.nVertexIndices; t += 3) {
      C3Vector p = batch.vertices[batch.vertexIndices[t]] * m;
      C3Vector q = batch.vertices[batch.vertexIndices[t + 1]] * m;
      C3Vector r = batch.vertices[batch.vertexIndices[t + 2]] * m;
      // The order of the vertices decides which way the normal points, so p, q and r must not be
      // swapped.
      C3Vector n = C3Vector::Cross(q - p, r - p);
      float    length = std::sqrt(n.SquaredMag());
      if (length < 1e-12f)
        continue;   // no area: no plane
      n *= 1.0f / length;
      NQuillan::CFacet* f = list->facets.New();
      // The plane's constant makes p satisfy n.p + d = 0: an upward normal at height 5 gives d =
      // -5.
      f->plane     = C4Plane(n, -C3Vector::Dot(n, p));
      f->vertex[0] = p;
      f->vertex[1] = q;
      f->vertex[2] = r;
    }
  }
  // tags runs parallel to facets. Only entries beyond the old tag count are filled, so facets from
  // earlier calls keep their tags, while facets that others appended without tags receive these.
  uint32_t from = list->tags.Count();
  list->tags.SetCount(list->facets.Count());
  for (uint32_t i = from; i < list->tags.Count(); ++i)
    list->tags[i] = {tag1, tag2};
}

void CWorld::ModelLightsCallback(CMapBaseObj* object, HMODEL model, void* lightArgs) {
  if (!object) {
    litObject = nullptr;
    ModelDefaultLightsCallback(model, lightArgs);
    return;
  }
  // Such an object is hidden by the fog, so its lights are not set up, and litObject keeps its
  // previous value.
  if (object->distance >= fogEnd)
    return;
  litObject = object;
  object->SetupLights();
}

// A ground-projected geoset: the shadow code projects it onto the facets inside its world box.
void CWorld::ProjectTextureCallback(const CAaBox& box, const C44Matrix& matrix, CImVector color) {
  ShadowProjectTexture(box, &matrix, color, 0.5f);
}

int CWorld::GroundHeightCallback(const C3Vector& start, const C3Vector& end, float* height) {
  const C3Vector segment[2] = {start, end};
  // The search starts with the whole segment allowed, and the query lowers the fraction to the
  // hit.
  float          fraction   = 1.0f;
  C4Plane        facet;
  if (!IntersectEntitySegment(segment, &fraction, &facet, 0x111))
    return 0;
  *height = start.z + (end.z - start.z) * fraction;
  return 1;
}
