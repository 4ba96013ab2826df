// Freeing areas, chunks and placements.
#include "WorldClient/MapPurge.h"

#include "Base/Handle.h"
#include "WorldClient/DetailDoodad.h"
#include "WorldClient/Map.h"
#include "WorldClient/MapChunk.h"
#include "WorldClient/MapDoodadDef.h"
#include "WorldClient/MapLight.h"
#include "WorldClient/MapMem.h"
#include "WorldClient/MapObj.h"
#include "WorldClient/WorldScene.h"
#include "YErr.h"

namespace {

// RequestArea links an area here before its read starts, so the list also holds areas that
// areaTable does not have yet. Freeing by this list therefore reaches pending areas as well as
// resident ones.
CMapChildLinkList s_areaLinks;

// Frees every link of a child list; the owners are left to the caller.
template <typename Fn>
void FreeChildLinks(CMapChildLinkList& list, Fn&& each) {
  // Takes the head anew each time instead of keeping a next pointer, since each may free further
  // objects and links.
  while (CMapBaseObjLink* link = list.Head()) {
    CMapBaseObj* owner = link->owner;
    // The link goes before each is called: the purge functions free an owner only at refCount 0,
    // and this link would still count.
    MapMemFreeLink(link);
    each(owner);
  }
}

// For entities and lights, which outlive the chunk or group they are linked to.
void FreeLinksOnly(CMapChildLinkList& list) {
  FreeChildLinks(list, [](CMapBaseObj*) {});
}

}  // namespace

CMapChildLinkList& MapAreaLinkList() { return s_areaLinks; }

void MapFreeArea(CMapArea* area) {
  if (area->index < 64 * 64) {
    CMap::areaTable[area->index] = nullptr;
    // Bit 0 marks an area as requested. While it is set StreamChunk does not request the area
    // again.
    CMap::areaInfo[area->index].flags &= ~1u;
    CMap::areaInfo[area->index].asyncObject = nullptr;
  }
  MapUnlinkFromParents(area);
  // Chunks go before the area's own contents, because MapFreeChunk still writes to chunkInfo and
  // chunkTable.
  while (CMapBaseObjLink* link = area->chunkLinkList.Head())
    MapFreeChunk(area, static_cast<CMapChunk*>(link->owner));
  area->Purge();
  MapMemFreeArea(area);
}

void MapPurgeAllAreas() {
  // The loop ends because MapFreeArea takes each area's link off this list.
  while (CMapBaseObjLink* link = s_areaLinks.Head())
    MapFreeArea(static_cast<CMapArea*>(link->owner));
  // The camera's record may point at placements just freed with their chunks.
  g_worldScene.camMapObjDef   = nullptr;
  g_worldScene.camMapObjGroup = nullptr;
  g_worldScene.camMapObj      = nullptr;
}

void MapFreeChunk(CMapArea* area, CMapChunk* chunk) {
  uint32_t index = chunk->index;
  // A resident chunk is found through its table slot. One still being read has no slot yet and is
  // known by its pending read instead. Both tests keep a chunk from clearing an entry that belongs
  // to another.
  if (index < 256 && area->chunkTable[index] == chunk) {
    area->chunkInfo[index].asyncObject = nullptr;
    area->chunkInfo[index].flags &= ~1u;
    area->chunkTable[index] = nullptr;
  } else if (index < 256 && chunk->asyncObject && area->chunkInfo[index].asyncObject == chunk->asyncObject) {
    area->chunkInfo[index].asyncObject = nullptr;
    area->chunkInfo[index].flags &= ~1u;
  }
  MapUnlinkFromParents(chunk);
  MapPurgeChunk(chunk);
  MapMemFreeChunk(chunk);
}

void MapPurgeChunk(CMapChunk* chunk) {
  // The read, layers, buffers and textures, liquids, sound emitters and the neighbours' slots.
  MapChunkReleaseContents(chunk);
  DetailDoodadFreeInst(static_cast<CDetailDoodadInst*>(chunk->detailDoodadInst));
  chunk->detailDoodadInst = nullptr;
  // A doodad that spans two chunks has a link from each: the first chunk's purge leaves it at
  // refCount 1 and the second frees it.
  FreeChildLinks(chunk->doodadDefLinkList, [](CMapBaseObj* o) { MapPurgeDoodadDef(static_cast<CMapDoodadDef*>(o)); });
  FreeChildLinks(chunk->mapObjDefLinkList, [](CMapBaseObj* o) { MapPurgeMapObjDef(static_cast<CMapObjDef*>(o)); });
  FreeLinksOnly(chunk->entityLinkList);
  FreeLinksOnly(chunk->lightLinkList);
}

void MapPurgeDoodadDef(CMapDoodadDef* doodadDef) {
  YASSERTTEXT(doodadDef, "doodadDef");
  // Still linked from elsewhere, so it is left whole for the last owner to free.
  if (!doodadDef || doodadDef->refCount != 0)
    return;
  MapFreeLightCache(&doodadDef->cacheLights);
  if (doodadDef->model)
    HandleClose(doodadDef->model);
  doodadDef->model = nullptr;
  MapMemFreeDoodadDef(doodadDef);
}

void MapPurgeMapObjDef(CMapObjDef* mapObjDef) {
  YASSERTTEXT(mapObjDef, "mapObjDef");
  if (!mapObjDef || mapObjDef->refCount != 0)
    return;
  FreeChildLinks(mapObjDef->groupLinkList,
                 [](CMapBaseObj* o) { MapPurgeMapObjDefGroup(static_cast<CMapObjDefGroup*>(o)); });
  for (uint32_t i = 0; i < mapObjDef->lights.Count(); ++i)
    if (CMapLight* light = mapObjDef->lights[i])
      CMapLight::Destroy(light);
  mapObjDef->lights.Clear();
  // Gives up the placement's reference only; UpdateAll frees the map object later, once it is
  // unreferenced and its timer has run out. The pointer is null when the file could not be read.
  if (mapObjDef->mapObj)
    mapObjDef->mapObj->Release();
  mapObjDef->mapObj = nullptr;
  MapMemFreeMapObjDef(mapObjDef);
}

void MapPurgeMapObjDefGroup(CMapObjDefGroup* group) {
  YASSERTTEXT(group, "mapObjDefGroup");
  if (!group || group->refCount != 0)
    return;
  // Doodads are purged with their links, each subject to its own refCount, while entities and
  // lights below lose just the link.
  FreeChildLinks(group->doodadDefLinkList, [](CMapBaseObj* o) { MapPurgeDoodadDef(static_cast<CMapDoodadDef*>(o)); });
  FreeLinksOnly(group->entityLinkList);
  FreeLinksOnly(group->lightLinkList);
  MapMemFreeMapObjDefGroup(group);
}
