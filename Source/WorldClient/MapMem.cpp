// The map record pools.
#include "WorldClient/MapMem.h"

#include "SoundInterface/SoundInterface.h"

#include "WorldClient/MapObjInt.h"
#include "YMem.h"
#include "YErr.h"

#include <new>

namespace {

// Tallies per record kind, indexed by the MapMem_ constants. A kind passed with counter -1 is left
// out, as sound emitters and chunk liquids are; map objects and their groups never touch the
// tallies.
MapMemCounts s_counts;

// A record that has never been used: zeroed heap memory, constructed once, on the free list.
template <class T>
T* NewRecord(const char* tag, const char* failText, int counter) {
  // The tag and YERR_KIND_TYPE given here must be matched by the YMemFree in DeleteRecord.
  void* block = YMemAlloc(sizeof(T), tag, YERR_KIND_TYPE, YMEM_ZEROFILL);
  YASSERTTEXT(block, failText);
  if (!block)
    return nullptr;
  // The new record is counted as free first, because the caller then runs MoveCount(counter, true)
  // for new and recycled records alike. With free 0 and inUse 4, this gives free 1, and the move
  // ends at free 0, inUse 5.
  if (counter >= 0)
    ++s_counts.free[counter];
  return new (block) T();
}

// Undoes NewRecord: placement new needs the explicit destructor call before the block goes back.
// The record must already be off its list, and the counts are not lowered here; MapMemShutdown
// zeroes them as a whole.
template <class T>
void DeleteRecord(T* record, const char* tag) {
  record->~T();
  YMemFree(record, tag, YERR_KIND_TYPE, 0);
}

// Shifts one record between the two tallies, so their sum stays the number of records made. A
// negative counter marks an uncounted kind.
void MoveCount(int counter, bool toUse) {
  if (counter < 0)
    return;
  int32_t d = toUse ? 1 : -1;
  s_counts.inUse[counter] += d;
  s_counts.free[counter] -= d;
}

// ---- pools of CMapBaseObj records, threaded through the base's pool link ------------------------
struct BaseObjPool {
  // A record has one poolLink, so it can be on the free list or the used list but not on both.
  CMapBaseObjList freeList;
  // Filled only for pools whose allocation passes hasUsed as true. Doodad definitions and
  // map-object definitions pass false, so their used lists stay empty and say nothing about live
  // records.
  CMapBaseObjList usedList;
};

// Takes the head of the free list, or makes a record when the list is empty. A recycled record is
// not constructed again: it keeps the field values of its last use, apart from what the free and
// alloc functions of its kind reset.
template <class T>
T* AllocBaseObj(BaseObjPool& pool, const char* tag, const char* failText, int counter, bool hasUsed) {
  T* record = static_cast<T*>(pool.freeList.Head());
  if (!record) {
    record = NewRecord<T>(tag, failText, counter);
    if (!record)
      return nullptr;
  }
  record->poolLink.Unlink();
  if (hasUsed)
    pool.usedList.Link(record);
  MoveCount(counter, true);
  return record;
}

// Returns the record without destroying it; its memory stays with the pool until shutdown. The
// unlink takes it off the used list where the pool keeps one.
void FreeBaseObj(BaseObjPool& pool, CMapBaseObj* record, int counter) {
  record->poolLink.Unlink();
  pool.freeList.Link(record);
  MoveCount(counter, false);
}

// Destroys the records on the free list only; one still in use is not reached. The cast to T makes
// T's destructor the one that runs, so the pool must hold records of that one type.
template <class T>
void DestroyFree(BaseObjPool& pool, const char* tag) {
  while (CMapBaseObj* record = pool.freeList.Head()) {
    // The unlink moves the list's head on, which ends the loop, and it has to come before the
    // memory is released.
    record->poolLink.Unlink();
    DeleteRecord(static_cast<T*>(record), tag);
  }
}

// Records of their own family: a free list threaded through the given link.
template <class T, TYLink<T> T::*LINK>
T* AllocPlain(TYList<T, LINK>& freeList, const char* tag, const char* failText, int counter) {
  T* record = freeList.Head();
  if (!record && !(record = NewRecord<T>(tag, failText, counter)))
    return nullptr;
  (record->*LINK).Unlink();
  MoveCount(counter, true);
  return record;
}

// The record goes back with its contents as they are; whatever it refers to must be let go by the
// caller beforehand.
template <class T, TYLink<T> T::*LINK>
void FreePlain(TYList<T, LINK>& freeList, T* record, int counter) {
  (record->*LINK).Unlink();
  freeList.Link(record);
  MoveCount(counter, false);
}

template <class T, TYLink<T> T::*LINK>
void DestroyFreePlain(TYList<T, LINK>& freeList, const char* tag) {
  while (T* record = freeList.Head()) {
    (record->*LINK).Unlink();
    DeleteRecord(record, tag);
  }
}

BaseObjPool s_areas, s_entities, s_doodadDefs, s_lights, s_chunks, s_mapObjDefs, s_mapObjDefGroups;

// Free links are threaded through childNode, the same node a link in use has for its parent's
// list, so allocation must take it off here before the caller can place it there.
TYList<CMapBaseObjLink, &CMapBaseObjLink::childNode> s_freeLinks;
TYList<CMapCacheLight, &CMapCacheLight::poolLink>    s_freeCacheLights;
TYList<CChunkLayer, &CChunkLayer::poolLink>         s_freeLayers;
TYList<CChunkTex, &CChunkTex::poolLink>             s_freeTexes;
CMapSoundEmitterList                                 s_freeSoundEmitters;
CChunkLiquidList                                     s_freeLiquids;
// Shares poolLink with the free list, so a liquid moves from one list to the other.
CChunkLiquidList                                     s_usedLiquids;

// Map objects and their groups: free lists only; the cache lists the map objects in use.
TYList<CMapObj, &CMapObj::poolLink>           s_freeMapObjs;
TYList<CMapObjGroup, &CMapObjGroup::poolLink> s_freeMapObjGroups;

// These two are not pools: they are only handed out by reference at the end, and MapMemShutdown
// neither checks nor empties them.
CMapChildLinkList s_globalDoodadDefs;
CMapChildLinkList s_globalMapObjDefs;

}  // namespace

// ---- life ----------------------------------------------------------------------------------------------
void MapMemInitialize() { s_counts = MapMemCounts{}; }

// Expects every record to have been freed already. The asserts test the kinds that keep a used
// list; doodad definitions, map-object definitions and the plain records have none to test. After
// that each free list is destroyed.
void MapMemShutdown() {
  YASSERTTEXT(s_areas.usedList.Head() == nullptr, "areaList.Head() == 0");
  YASSERTTEXT(s_entities.usedList.Head() == nullptr, "entityList.Head() == 0");
  YASSERTTEXT(s_lights.usedList.Head() == nullptr, "lightList.Head() == 0");
  YASSERTTEXT(s_chunks.usedList.Head() == nullptr, "chunkList.Head() == 0");
  YASSERTTEXT(s_mapObjDefGroups.usedList.Head() == nullptr, "mapObjDefGroupList.Head() == 0");
  YASSERTTEXT(s_usedLiquids.Head() == nullptr, "chunkLiquidList.Head() == 0");
  DestroyFreePlain(s_freeCacheLights, "CMapCacheLight");
  DestroyFree<CMapLight>(s_lights, "CMapLight");
  DestroyFree<CMapEntity>(s_entities, "CMapEntity");
  while (CMapBaseObjLink* link = s_freeLinks.Head()) {
    link->childNode.Unlink();
    DeleteRecord(link, "CMapBaseObjLink");
  }
  DestroyFree<CMapArea>(s_areas, "CMapArea");
  DestroyFree<CMapDoodadDef>(s_doodadDefs, "CMapDoodadDef");
  DestroyFree<CMapChunk>(s_chunks, "CMapChunk");
  DestroyFreePlain(s_freeLayers, "CChunkLayer");
  DestroyFreePlain(s_freeTexes, "CChunkTex");
  DestroyFreePlain(s_freeLiquids, "CChunkLiquid");
  DestroyFreePlain(s_freeSoundEmitters, "CMapSoundEmitter");
  DestroyFree<CMapObjDef>(s_mapObjDefs, "CMapObjDef");
  DestroyFree<CMapObjDefGroup>(s_mapObjDefGroups, "CMapObjDefGroup");
  MapMemShutdownMapObjs();
  // DeleteRecord leaves the free tallies standing, so they are cleared here for the next start.
  s_counts = MapMemCounts{};
}

const MapMemCounts& MapMemGetCounts() { return s_counts; }

// ---- links ------------------------------------------------------------------------------------------------
CMapBaseObjLink* MapMemAllocLink(CMapBaseObj* owner) {
  YASSERTTEXT(owner, "owner");
  if (!owner)
    return nullptr;
  CMapBaseObjLink* link = s_freeLinks.Head();
  if (!link && !(link = NewRecord<CMapBaseObjLink>("CMapBaseObjLink", "link", MapMem_Links)))
    return nullptr;
  // The link comes back with childNode in no list and parent null; the caller joins it to a
  // parent.
  link->childNode.Unlink();
  MoveCount(MapMem_Links, true);
  link->owner  = owner;
  link->parent = nullptr;
  // Each link in use stands in its owner's parentLinkList and counts once in refCount: an object
  // held by two parents has two links and refCount 2. Both steps come after the allocation, so a
  // failed one leaves the owner unchanged.
  owner->parentLinkList.Link(link);
  ++owner->refCount;
  return link;
}

// Detaches the link from both sides and lowers the owner's refCount. The owner is not freed when
// the count reaches zero; that is left to the caller.
void MapMemFreeLink(CMapBaseObjLink* link) {
  YASSERTTEXT(link, "link");
  if (!link)
    return;
  YASSERTTEXT(link->owner, "owner");
  if (!link->owner)
    return;
  link->childNode.Unlink();
  link->parentNode.Unlink();
  --link->owner->refCount;
  // A null owner marks a link as free, which is what the check above relies on: a link freed twice
  // is reported and does not lower a count again.
  link->owner  = nullptr;
  link->parent = nullptr;
  s_freeLinks.Link(link);
  MoveCount(MapMem_Links, false);
}

// ---- entities, doodads, lights -------------------------------------------------------------------------------
CMapEntity* MapMemAllocEntity() {
  return AllocBaseObj<CMapEntity>(s_entities, "CMapEntity", "entity", MapMem_Entities, true);
}

// The caller must first free the links that tie the entity to its parents; this only checks that
// none is left.
void MapMemFreeEntity(CMapEntity* entity) {
  YASSERTTEXT(entity, "entity");
  if (!entity)
    return;
  YASSERTTEXT(entity->parentLinkList.Head() == nullptr, "entity->parentLinkList.Head() == 0");
  // The memory outlives the free, so a scene list would otherwise go on holding a record that may
  // be handed out as another entity.
  entity->sceneLink.Unlink();
  FreeBaseObj(s_entities, entity, MapMem_Entities);
}

// Resets just the model and the callback pair. The sound loop and both name pointers were cleared
// when the record was freed; other fields may hold old values, so the caller must set them.
CMapDoodadDef* MapMemAllocDoodadDef() {
  CMapDoodadDef* d = AllocBaseObj<CMapDoodadDef>(s_doodadDefs, "CMapDoodadDef", "doodadDef", MapMem_DoodadDefs, false);
  if (d) {
    d->model        = nullptr;
    d->callback     = nullptr;
    d->callbackData = nullptr;
  }
  return d;
}

void MapMemFreeDoodadDef(CMapDoodadDef* doodadDef) {
  YASSERTTEXT(doodadDef, "doodadDef");
  if (!doodadDef)
    return;
  // Zero means no emitter. The handle is cleared afterwards so that the next user of the record
  // does not remove an emitter it never had.
  if (doodadDef->soundLoop)
    SoundInterfaceRemoveDoodadEmitter((uint32_t)doodadDef->soundLoop);
  doodadDef->soundLoop = 0;
  // The definition owns ownName and frees it here. modelName is only nulled, so what it points to
  // must be owned elsewhere or be that same copy.
  if (doodadDef->ownName)
    YMemFree(doodadDef->ownName, __FILE__, __LINE__, 0);   // a run-time doodad's copy of its model name
  doodadDef->ownName   = nullptr;
  doodadDef->modelName = nullptr;
  YASSERTTEXT(doodadDef->parentLinkList.Head() == nullptr, "doodadDef->parentLinkList.Head() == 0");
  // The model is checked, not released: the caller has to let it go and null the field first.
  YASSERTTEXT(doodadDef->model == nullptr, "doodadDef->model == 0");
  doodadDef->sceneLink.Unlink();
  doodadDef->hashLink.Unlink();   // leaves doodadDefHash
  // With the scene list and the two hash links left, no lookup or walk can find the record while
  // it waits on the free list.
  doodadDef->hashListLink.Unlink();
  FreeBaseObj(s_doodadDefs, doodadDef, MapMem_DoodadDefs);
}

CMapLight* MapMemAllocLight() { return AllocBaseObj<CMapLight>(s_lights, "CMapLight", "light", MapMem_Lights, true); }

void MapMemFreeLight(CMapLight* light) {
  YASSERTTEXT(light, "light");
  if (!light)
    return;
  YASSERTTEXT(light->parentLinkList.Head() == nullptr, "light->parentLinkList.Head() == 0");
  FreeBaseObj(s_lights, light, MapMem_Lights);
}

CMapCacheLight* MapMemAllocCacheLight() {
  CMapCacheLight* light = s_freeCacheLights.Head();
  if (!light && !(light = NewRecord<CMapCacheLight>("CMapCacheLight", "cacheLight", MapMem_CacheLights)))
    return nullptr;
  light->poolLink.Unlink();
  MoveCount(MapMem_CacheLights, true);
  return light;
}

void MapMemFreeCacheLight(CMapCacheLight* cacheLight) {
  YASSERTTEXT(cacheLight, "cacheLight");
  if (!cacheLight)
    return;
  cacheLight->poolLink.Unlink();
  s_freeCacheLights.Link(cacheLight);
  MoveCount(MapMem_CacheLights, false);
}

// ---- areas -------------------------------------------------------------------------------------------------
CMapArea* MapMemAllocArea() { return AllocBaseObj<CMapArea>(s_areas, "CMapArea", "area", MapMem_Areas, true); }

// Nothing the area holds is released here. Its parent links, chunk links and texture table must be
// emptied beforehand, since a recycled area would carry them on.
void MapMemFreeArea(CMapArea* area) {
  YASSERTTEXT(area, "area");
  if (!area)
    return;
  YASSERTTEXT(area->parentLinkList.Head() == nullptr, "area->parentLinkList.Head() == 0");
  YASSERTTEXT(area->chunkLinkList.Head() == nullptr, "area->chunkLinkList.Head() == 0");
  YASSERTTEXT(area->texIdTable.Count() == 0, "area->texIdTable.Count() == 0");
  FreeBaseObj(s_areas, area, MapMem_Areas);
}

// ---- chunk layers, texel buffers, sound emitters ---------------------------------------------------------------
CChunkLayer* MapMemAllocChunkLayer() { return AllocPlain(s_freeLayers, "CChunkLayer", "layer", MapMem_Layers); }

void MapMemFreeChunkLayer(CChunkLayer* layer) {
  YASSERTTEXT(layer, "layer");
  if (layer)
    FreePlain(s_freeLayers, layer, MapMem_Layers);
}

CChunkTex* MapMemAllocChunkTex() { return AllocPlain(s_freeTexes, "CChunkTex", "tex", MapMem_TexelBuffers); }

void MapMemFreeChunkTex(CChunkTex* tex) {
  YASSERTTEXT(tex, "tex");
  if (tex)
    FreePlain(s_freeTexes, tex, MapMem_TexelBuffers);
}

CMapSoundEmitter* MapMemAllocSoundEmitter() {
  // Counter -1 keeps sound emitters out of the tallies.
  return AllocPlain(s_freeSoundEmitters, "CMapSoundEmitter", "soundEmitter", -1);
}

void MapMemFreeSoundEmitter(CMapSoundEmitter* soundEmitter) {
  YASSERTTEXT(soundEmitter, "soundEmitter");
  if (soundEmitter)
    FreePlain(s_freeSoundEmitters, soundEmitter, -1);
}

// ---- chunks, placements, liquids ----------------------------------------------------------------------------------
CMapChunk* MapMemAllocChunk() { return AllocBaseObj<CMapChunk>(s_chunks, "CMapChunk", "chunk", MapMem_Chunks, true); }

// Links, shadow textures, detail doodads and layers are the caller's to release first; the asserts
// name whichever was left. Only the scene link is undone here.
void MapMemFreeChunk(CMapChunk* chunk) {
  YASSERTTEXT(chunk, "chunk");
  if (!chunk)
    return;
  YASSERTTEXT(chunk->parentLinkList.Head() == nullptr, "chunk->parentLinkList.Head() == 0");
  YASSERTTEXT(chunk->doodadDefLinkList.Head() == nullptr, "chunk->doodadDefLinkList.Head() == 0");
  YASSERTTEXT(chunk->mapObjDefLinkList.Head() == nullptr, "chunk->mapObjDefLinkList.Head() == 0");
  YASSERTTEXT(chunk->entityLinkList.Head() == nullptr, "chunk->entityLinkList.Head() == 0");
  YASSERTTEXT(chunk->shadowTexture == nullptr, "chunk->shadowTexture == 0");
  YASSERTTEXT(chunk->shadowGxTexture == nullptr, "chunk->shadowGxTexture == 0");
  YASSERTTEXT(chunk->detailDoodadInst == nullptr, "chunk->detailDoodadInst == 0");
  YASSERTTEXT(chunk->nLayers == 0, "chunk->nLayers == 0");
  chunk->sceneLink.Unlink();
  FreeBaseObj(s_chunks, chunk, MapMem_Chunks);
}

CMapObjDef* MapMemAllocMapObjDef() {
  // No used list is kept, so a placement in use is reached through its own links, such as the hash
  // or area link, and not through this pool.
  return AllocBaseObj<CMapObjDef>(s_mapObjDefs, "CMapObjDef", "mapObjDef", MapMem_MapObjDefs, false);
}

void MapMemFreeMapObjDef(CMapObjDef* mapObjDef) {
  YASSERTTEXT(mapObjDef, "mapObjDef");
  if (!mapObjDef)
    return;
  YASSERTTEXT(mapObjDef->parentLinkList.Head() == nullptr, "mapObjDef->parentLinkList.Head() == 0");
  YASSERTTEXT(mapObjDef->groupLinkList.Head() == nullptr, "mapObjDef->groupLinkList.Head() == 0");
  mapObjDef->sceneLink.Unlink();
  mapObjDef->uniqueLink.Unlink();   // leaves mapObjDefHash
  mapObjDef->areaLink.Unlink();
  FreeBaseObj(s_mapObjDefs, mapObjDef, MapMem_MapObjDefs);
}

CMapObjDefGroup* MapMemAllocMapObjDefGroup() {
  return AllocBaseObj<CMapObjDefGroup>(s_mapObjDefGroups, "CMapObjDefGroup", "mapObjDefGroup", MapMem_MapObjDefGroups,
                                       true);
}

// The group's links to its parents, doodads, entities and lights must all be freed before this
// call.
void MapMemFreeMapObjDefGroup(CMapObjDefGroup* g) {
  YASSERTTEXT(g, "mapObjDefGroup");
  if (!g)
    return;
  YASSERTTEXT(g->parentLinkList.Head() == nullptr, "mapObjDefGroup->parentLinkList.Head() == 0");
  YASSERTTEXT(g->doodadDefLinkList.Head() == nullptr, "mapObjDefGroup->doodadDefLinkList.Head() == 0");
  YASSERTTEXT(g->entityLinkList.Head() == nullptr, "mapObjDefGroup->entityLinkList.Head() == 0");
  YASSERTTEXT(g->lightLinkList.Head() == nullptr, "mapObjDefGroup->lightLinkList.Head() == 0");
  g->sceneLink.Unlink();
  FreeBaseObj(s_mapObjDefGroups, g, MapMem_MapObjDefGroups);
}

CChunkLiquid* MapMemAllocChunkLiquid() {
  CChunkLiquid* liquid = s_freeLiquids.Head();
  if (!liquid && !(liquid = NewRecord<CChunkLiquid>("CChunkLiquid", "cl", -1)))
    return nullptr;
  liquid->poolLink.Unlink();
  liquid->sceneLink.Unlink();
  liquid->chunk    = nullptr;
  // Only these fields and the links are reset on a recycled liquid; the rest is for the caller to
  // fill.
  liquid->minLevel = liquid->maxLevel = 0.0f;
  s_usedLiquids.Link(liquid);
  return liquid;
}

// Takes the address of the caller's pointer and nulls it, so that the owner does not keep a
// pointer to a pooled record. A null slot and a slot holding null are reported alike.
void MapMemFreeChunkLiquid(CChunkLiquid** slot) {
  CChunkLiquid* liquid = slot ? *slot : nullptr;
  YASSERTTEXT(liquid, "cl");
  if (!liquid)
    return;
  *slot = nullptr;
  liquid->sceneLink.Unlink();
  liquid->poolLink.Unlink();
  s_freeLiquids.Link(liquid);
}

// ---- map objects and groups ------------------------------------------------------------------------------------
CMapObj* MapMemAllocMapObj() {
  CMapObj* m = s_freeMapObjs.Head();
  if (m) {
    m->poolLink.Unlink();
    // A recycled map object skips the constructor, so the reset has to bring it back to a starting
    // state.
    MapObjResetRecord(m);
    return m;
  }
  // Taken without YMEM_ZEROFILL, unlike the records of NewRecord; the constructor call gives the
  // starting state.
  void* block = YMemAlloc(sizeof(CMapObj), "CMapObj", YERR_KIND_TYPE, 0);
  YASSERTTEXT(block, "mapObj");
  return block ? new (block) CMapObj() : nullptr;
}

void MapMemFreeMapObj(CMapObj* m) {
  YASSERTTEXT(m, "mapObj");
  if (!m)
    return;
  // The contents go at once, while the bare record stays for reuse.
  MapObjFreeContents(m);
  s_freeMapObjs.Link(m);
}

CMapObjGroup* MapMemAllocMapObjGroup() {
  CMapObjGroup* g = s_freeMapObjGroups.Head();
  if (g) {
    g->poolLink.Unlink();
    g->Reset();
    return g;
  }
  void* block = YMemAlloc(sizeof(CMapObjGroup), "CMapObjGroup", YERR_KIND_TYPE, 0);
  YASSERTTEXT(block, "group");
  return block ? new (block) CMapObjGroup() : nullptr;
}

void MapMemFreeMapObjGroup(CMapObjGroup* g) {
  YASSERTTEXT(g, "group");
  if (!g)
    return;
  g->failed = 0;
  // parent is still set while Unload runs and is cleared only after it; keep that order if Unload
  // comes to need the parent.
  g->Unload();
  g->parent = nullptr;
  s_freeMapObjGroups.Link(g);
}

// Frees the pooled records of both kinds; those in use are not reached. Both lists end empty, so a
// second call does nothing.
void MapMemShutdownMapObjs() {
  while (CMapObj* m = s_freeMapObjs.Head()) {
    m->poolLink.Unlink();
    DeleteRecord(m, "CMapObj");
  }
  while (CMapObjGroup* g = s_freeMapObjGroups.Head()) {
    g->poolLink.Unlink();
    DeleteRecord(g, "CMapObjGroup");
  }
}

// ---- lists ---------------------------------------------------------------------------------------------------
CMapBaseObjList&  MapMemEntityList()         { return s_entities.usedList; }
// These are the live lists, not copies. Freeing a record moves its poolLink to the free list, so a
// walk that frees as it goes must fetch the next record first.
CMapBaseObjList&  MapMemLightList()          { return s_lights.usedList; }
CMapBaseObjList&  MapMemAreaList()           { return s_areas.usedList; }
CMapBaseObjList&  MapMemChunkList()          { return s_chunks.usedList; }
CMapBaseObjList&  MapMemMapObjDefGroupList() { return s_mapObjDefGroups.usedList; }
CChunkLiquidList& MapMemChunkLiquidList()    { return s_usedLiquids; }
CMapChildLinkList& MapGlobalDoodadDefLinks() { return s_globalDoodadDefs; }
CMapChildLinkList& MapGlobalMapObjDefLinks() { return s_globalMapObjDefs; }
