// Streaming around the camera: what leaves the rectangles is freed, the ring is requested, the
// inner rectangle is waited for, and map objects and doodads near the camera are completed.
#include "WorldClient/MapPrepare.h"

#include "Base/Status.h"
#include "Common/MapDefs.h"
#include "Model/Model.h"
#include "Services/AsyncFileRead.h"
#include "WorldClient/Map.h"
#include "WorldClient/MapChunk.h"
#include "WorldClient/MapDoodadDef.h"
#include "WorldClient/MapMem.h"
#include "WorldClient/MapObj.h"
#include "WorldClient/MapPurge.h"
#include "WorldClient/MapQuery.h"
#include "WorldClient/WorldScene.h"
#include "WorldClient/World.h"
#include "YErr.h"

using NQuillan::CAaBox;

namespace {

constexpr float    kGroupKeepAlive       = 30.0f;
constexpr uint16_t kGroupLightsPlaced    = 0x40;

bool Overlaps(const CAaBox& a, const CAaBox& b) {
  return a.min.x <= b.max.x && a.max.x >= b.min.x && a.min.y <= b.max.y && a.max.y >= b.min.y && a.min.z <= b.max.z &&
         a.max.z >= b.min.z;
}

bool InRect(const CWorldChunkRect& r, int32_t column, int32_t row) {
  return column >= r.minx && column <= r.maxx && row >= r.miny && row <= r.maxy;
}

void SetAreaSubRect(CMapArea* area) {
  const CWorldChunkRect& o = CWorld::chunkRectOuter;
  auto clamp = [](int32_t v) { return v < 0 ? 0 : v > 15 ? 15 : v; };
  area->rectCol0 = clamp(o.minx - (int32_t)area->chunkX);
  area->rectCol1 = clamp(o.maxx - (int32_t)area->chunkX);
  area->rectRow0 = clamp(o.miny - (int32_t)area->chunkY);
  area->rectRow1 = clamp(o.maxy - (int32_t)area->chunkY);
}

// Step 3: areas outside the area rectangle, chunks outside the outer rectangle.
void FreeOutside() {
  const CWorldChunkRect& ar = CWorld::areaRect;
  CMapBaseObjLink*       next;
  for (CMapBaseObjLink* link = MapAreaLinkList().Head(); link; link = next) {
    next           = MapAreaLinkList().Next(link);
    CMapArea* area = static_cast<CMapArea*>(link->owner);
    if (!InRect(ar, (int32_t)area->indexX, (int32_t)area->indexY)) {
      MapFreeArea(area);
      continue;
    }
    SetAreaSubRect(area);
    CMapBaseObjLink* nextChunk;
    for (CMapBaseObjLink* cl = area->chunkLinkList.Head(); cl; cl = nextChunk) {
      nextChunk        = area->chunkLinkList.Next(cl);
      CMapChunk* chunk = static_cast<CMapChunk*>(cl->owner);
      if (!InRect(CWorld::chunkRectOuter, (int32_t)chunk->chunkX, (int32_t)chunk->chunkY))
        MapFreeChunk(area, chunk);
    }
  }
}

CMapArea* RequestArea(uint32_t column, uint32_t row) {
  YASSERTTEXT(CMap::qdtFile, "qdtFile");
  uint32_t index = row * 64 + column;
  YASSERTTEXT(CMap::areaInfo[index].flags == 0, "areaInfo[index].flags == 0");
  YASSERTTEXT(CMap::areaTable[index] == nullptr, "areaTable[index] == 0");
  if (!CMap::qdtFile || CMap::areaTable[index])
    return nullptr;
  CMap::areaInfo[index].flags |= 1;
  CMapArea* area = MapMemAllocArea();
  YASSERTTEXT(area, "area");
  if (!area)
    return nullptr;
  MapLinkChild(area, nullptr, &MapAreaLinkList());
  area->indexX = column;
  area->indexY = row;
  area->index  = index;
  area->chunkX = column * 16;
  area->chunkY = row * 16;
  area->origin = NQuillan::C3Vector(MAP_CENTER - (float)area->chunkY * MAP_CHUNK_SIZE,
                                    MAP_CENTER - (float)area->chunkX * MAP_CHUNK_SIZE, 0.0f);
  SetAreaSubRect(area);
  area->Load(&CMap::areaInfo[index]);
  return area;
}

void RequestChunk(CMapArea* area, uint32_t x, uint32_t y) {
  YASSERTTEXT(area, "area");
  YASSERTTEXT(CMap::qdtFile, "qdtFile");
  uint32_t index = y * 16 + x;
  YASSERTTEXT(area->chunkInfo[index].flags == 0, "area->chunkInfo[index].flags == 0");
  YASSERTTEXT(area->chunkTable[index] == nullptr, "area->chunkTable[index] == 0");
  if (area->chunkTable[index])
    return;
  area->chunkInfo[index].flags |= 1;
  CMapChunk* chunk = MapMemAllocChunk();
  YASSERTTEXT(chunk, "chunk");
  if (!chunk)
    return;
  MapLinkChild(chunk, area, &area->chunkLinkList);
  chunk->SetIndex(area->chunkX, area->chunkY, x, y);
  chunk->Load(&area->chunkInfo[index]);
}

// Step 4 for one chunk position of the outer rectangle.
void StreamChunk(int32_t column, int32_t row) {
  uint32_t     areaIndex = (uint32_t)(row / 16) * 64 + (uint32_t)(column / 16);
  SMAreaInfo&  info      = CMap::areaInfo[areaIndex];
  if (info.offset == 0)
    return;   // the map has no area here
  bool      inner = InRect(CWorld::chunkRectHi, column, row);
  CMapArea* area  = CMap::areaTable[areaIndex];
  uint32_t  x = (uint32_t)column % 16, y = (uint32_t)row % 16, cIdx = y * 16 + x;
  if (!inner) {
    if (!area && !(info.flags & 1))
      RequestArea((uint32_t)column / 16, (uint32_t)row / 16);
    // A read at once (during a load) makes the area resident now: its chunk is requested too.
    area = CMap::areaTable[areaIndex];
    if (!area)
      return;
    // An 'MCIN' offset of 0 is a chunk the map does not have.
    if (area->chunkInfo[cIdx].offset && !(area->chunkInfo[cIdx].flags & 1))
      RequestChunk(area, x, y);
    return;
  }
  if (!area) {
    if (!info.asyncObject && !(info.flags & 1))
      RequestArea((uint32_t)column / 16, (uint32_t)row / 16);
    if (info.asyncObject)
      AsyncFileReadWait(info.asyncObject);
    area = CMap::areaTable[areaIndex];
    YASSERTTEXT(area, "area");
    if (!area)
      return;
  }
  if (!area->chunkInfo[cIdx].offset || area->chunkTable[cIdx])
    return;
  if (!area->chunkInfo[cIdx].asyncObject && !(area->chunkInfo[cIdx].flags & 1))
    RequestChunk(area, x, y);
  if (area->chunkInfo[cIdx].asyncObject)
    AsyncFileReadWait(area->chunkInfo[cIdx].asyncObject);
  YASSERTTEXT(area->chunkTable[cIdx], "area->chunkTable[cIdx]");
}

void StreamRectangles() {
  YASSERTTEXT(CMap::qdtFile, "qdtFile");
  if (!CMap::qdtFile)
    return;
  const CWorldChunkRect& o = CWorld::chunkRectOuter;
  for (int32_t row = o.miny; row <= o.maxy; ++row)
    for (int32_t column = o.minx; column <= o.maxx; ++column)
      StreamChunk(column, row);
}

// Step 5: groups of map objects in the definition box are kept alive and read, and waited for
// near the camera.
void PrepareMapObjDef(CMapObjDef* def) {
  // A building whose file could not be read has no map object: it stays absent.
  CMapObj* mapObj = def->mapObj;
  if (!mapObj || !Overlaps(def->bbox, CWorld::farBox))
    return;
  // One wait: a map object whose read failed stays absent this frame.
  if (!mapObj->IsLoaded())
    mapObj->WaitLoad();
  if (!mapObj->IsLoaded())
    return;
  if (!(def->flags & CMapObjDef::Flag_Prepared))
    MapCreateMapObjDefGroups(mapObj, def);
  for (CMapBaseObjLink* link = def->groupLinkList.Head(); link; link = def->groupLinkList.Next(link)) {
    CMapObjDefGroup* group = static_cast<CMapObjDefGroup*>(link->owner);
    YASSERTTEXT(group, "mapObjDefGroup");
    if (!group || !Overlaps(group->bbox, CWorld::farBox))
      continue;
    CMapObjGroup* objGroup = mapObj->GetGroup(group->groupIndex, 1);
    YASSERTTEXT(objGroup, "mapObjGroup");
    if (!objGroup)
      continue;
    objGroup->dataTimer = kGroupKeepAlive;
    if (!mapObj->IsGroupLoaded(group->groupIndex)) {
      if (!mapObj->IsGroupLoading(group->groupIndex))
        mapObj->LoadGroup(group->groupIndex);
      if (Overlaps(group->bbox, CWorld::nearBox))
        mapObj->WaitLoadGroup(group->groupIndex);
      if (!mapObj->IsGroupLoaded(group->groupIndex))
        continue;
    }
    if (!(group->flags & kGroupLightsPlaced))
      MapCreateGroupLights(mapObj, objGroup, def, group);
    if (!(group->flags & CMapObjDefGroup::Flag_DoodadsPlaced))
      MapCreateGroupDoodads(mapObj, objGroup, def, group);
  }
}

// Step 6: doodad models, a few a frame outside a load.
void PrepareDoodadModels() {
  uint32_t created = 0;
  for (CMapDoodadDef* d = MapDoodadDefList().Head(); d; d = MapDoodadDefList().Next(d)) {
    if (d->flags & CMapDoodadDef::Flag_ModelBounds)
      continue;
    if (!d->model) {
      MapCreateDoodadModel(d, g_mapLoadSynchronous);
      ++created;
      if (!(d->flags & CMapDoodadDef::Flag_LitByGroup) && CMap::IsInShadow(d->position))
        d->lightFactor = 0.5f;
    }
    if (d->model && !(d->flags & CMapDoodadDef::Flag_ModelBounds) && ModelIsLoaded(d->model, 0)) {
      MapSetDoodadBoundsFromModel(d);
      d->flags |= (uint16_t)(CMapDoodadDef::Flag_ModelBounds | (uint16_t)CMapBaseObj::Flag_LightsDirty);
    }
    if (!g_mapLoadSynchronous && created >= MAP_DOODAD_MODELS_PER_FRAME)
      return;
  }
}

}  // namespace

void MapForEachMapObjDef(void (*fn)(CMapObjDef* def, void* context), void* context) {
  CMapObjDef* next;
  for (CMapObjDef* def = MapMapObjDefList().Head(); def; def = next) {
    next = MapMapObjDefList().Next(def);
    fn(def, context);
  }
}

void MapPrepare() {
  CMap::facetQueries = 0;
  CMap::litObject    = nullptr;
  CMapObj::UpdateAll();
  // Before a map is loaded (the world frame of a test, a frame between maps) there is no ground.
  if (!CMap::bActive)
    return;
  FreeOutside();
  StreamRectangles();
  MapForEachMapObjDef([](CMapObjDef* def) { PrepareMapObjDef(def); });
  PrepareDoodadModels();
}
