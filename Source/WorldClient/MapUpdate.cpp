// The per-frame update: levels of detail, ageing, and what the view sees handed to the scene.
#include "WorldClient/MapPrepare.h"

#include "WorldClient/Map.h"
#include "WorldClient/MapChunk.h"
#include "WorldClient/MapDoodadDef.h"
#include "WorldClient/MapLod.h"
#include "WorldClient/MapTexture.h"
#include "WorldClient/MapMem.h"
#include "WorldClient/MapPurge.h"
#include "WorldClient/MapWater.h"
#include "WorldClient/World.h"
#include "WorldClient/WorldScene.h"
#include "YErr.h"

using NQuillan::C3Vector;
using NQuillan::CAaBox;

namespace {

// Walks the world's area rectangle once a frame, sets the level of detail of each loaded chunk and
// hands what touches the view's box to the scene. MapUpdate turns the view direction into two
// chunk corners: UpdateArea measures distance at the near one, UpdateChunk takes its sort depth at
// the far one. Map objects and entities follow from their own lists, and water ripples advance
// last. The scene's camera, sort plane and corner box must be current before the call.
constexpr uint16_t kCorners[4]       = {0, 8, 136, 144};
constexpr float    kBufferKeepSecs   = 5.0f;
constexpr float    kClutterKeepSecs  = 10.0f;

// Boxes that only touch count as overlapping.
bool Overlaps(const CAaBox& a, const CAaBox& b) {
  return a.min.x <= b.max.x && a.max.x >= b.min.x && a.min.y <= b.max.y && a.max.y >= b.min.y && a.min.z <= b.max.z &&
         a.max.z >= b.min.z;
}

float PlaneValue(const C3Vector& p) {
  const NQuillan::C4Plane& v = g_worldScene.sortPlane;
  return v.normal.x * p.x + v.normal.y * p.y + v.normal.z * p.z + v.d;
}

// Whether the doodad is already linked into one of the scene's doodad lists.
bool InScene(const CMapDoodadDef* d) { return d->sceneLink.IsLinked(); }

// Age is the time since the chunk last touched the view's box. It grows before the test and
// returns to 0 on a hit, so a chunk out of view gives its buffer back to the pool after more than
// 5 seconds.
void UpdateChunk(CMapChunk* chunk, uint32_t farCorner) {
  chunk->age += CWorld::frameSeconds;
  if (chunk->age > kBufferKeepSecs && chunk->gxBuf) {
    MapChunkReleaseBuffer(chunk->gxBuf);
    chunk->gxBuf = nullptr;
  }
  if (chunk->age > kClutterKeepSecs && chunk->detailDoodadInst)
    chunk->detailDoodadInst = nullptr;
  if (!Overlaps(chunk->bbox, g_worldScene.cornerBox))
    return;
  chunk->age = 0.0f;
  WorldSceneSortChunk(chunk, PlaneValue(chunk->origin + chunk->vertices[farCorner]));
  for (CMapBaseObjLink* link = chunk->doodadDefLinkList.Head(); link; link = chunk->doodadDefLinkList.Next(link)) {
    CMapDoodadDef* d = static_cast<CMapDoodadDef*>(link->owner);
    YASSERTTEXT(d, "doodadDef");
    // A doodad linked from two chunks would otherwise be sorted twice; the scene link set by the
    // first stops the second.
    if (!d || !(d->model || d->callback) || (d->flags & CMapBaseObj::Flag_NoScene) || InScene(d))
      continue;
    WorldSceneSortDoodad(d);
  }
  for (uint32_t slot = 0; slot < 4; ++slot)
    if (CChunkLiquid* liquid = chunk->liquids[slot])
      if (Overlaps(liquid->GetBounds(), g_worldScene.cornerBox))
        WorldSceneSortLiquid(liquid, slot);
}

void UpdateArea(CMapArea* area, uint32_t nearCorner, uint32_t farCorner) {
  for (CMapBaseObjLink* link = area->chunkLinkList.Head(); link; link = area->chunkLinkList.Next(link)) {
    CMapChunk* chunk = static_cast<CMapChunk*>(link->owner);
    if (!chunk->bLoaded)
      continue;
    chunk->distance = PlaneValue(chunk->origin + chunk->vertices[nearCorner]);
    // Without flag 0x4 distance has no effect, and a chunk exactly at lodDistance still gets
    // maxLod.
    bool far        = (CWorld::renderFlags & 0x4) && chunk->distance > CWorld::lodDistance;
    chunk->lod      = far ? (int32_t)CWorld::lodLimit2 : (int32_t)CWorld::maxLod;
    UpdateChunk(chunk, farCorner);
  }
}

}  // namespace

void MapUpdate() {
  const C3Vector& eye = g_worldScene.cameraPos;
  const C3Vector& tgt = g_worldScene.cameraTarget;
  // Looking towards +x and -y gives index 2, vertex 136, as near corner and index 1, vertex 8, as
  // far corner.
  uint32_t nearCorner = kCorners[(tgt.x > eye.x ? 2 : 0) + (tgt.y > eye.y ? 1 : 0)];
  uint32_t farCorner  = kCorners[(tgt.x < eye.x ? 2 : 0) + (tgt.y < eye.y ? 1 : 0)];
  // Both ends of the rectangle are inclusive; row 2, column 3 is table entry 131.
  const CWorldChunkRect& ar = CWorld::areaRect;
  for (int32_t row = ar.miny; row <= ar.maxy; ++row)
    for (int32_t column = ar.minx; column <= ar.maxx; ++column)
      if (CMapArea* area = CMap::areaTable[row * 64 + column])
        UpdateArea(area, nearCorner, farCorner);
  MapForEachMapObjDef([](CMapObjDef* def) {
    if ((def->flags & CMapObjDef::Flag_Prepared) && Overlaps(def->bbox, g_worldScene.cornerBox))
      WorldSceneSortMapObjDef(def);
  });
  for (CMapBaseObj* obj = MapMemEntityList().Head(); obj; obj = MapMemEntityList().Next(obj)) {
    CMapEntity* entity = static_cast<CMapEntity*>(obj);
    // Cleared for every entity each frame, but those inside a map object are not sorted here.
    entity->entityFlags &= ~CMapEntity::Flag_Visible;
    if (!(entity->entityFlags & CMapEntity::Flag_InMapObj))
      WorldSceneSortEntity(entity);
  }
  MapWaterUpdateRipples(CWorld::frameSeconds);
}
