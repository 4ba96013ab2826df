// MapMem: the pools of map records. Each type has a free list of records built once and reused
// and, for most types, a used list of the records in service; records never go back to the heap
// while the game runs (MapMemShutdown returns the free ones). Eleven types keep two counters for
// the debug statistics. Main thread only.
#pragma once

#include "WorldClient/MapBaseObj.h"
#include "WorldClient/MapArea.h"

#include <cstdint>

// ---- counters --------------------------------------------------------------------------------------
enum EMapMemCounter : uint32_t {
  MapMem_Areas, MapMem_DoodadDefs, MapMem_Chunks, MapMem_Layers, MapMem_TexelBuffers, MapMem_MapObjDefs,
  MapMem_MapObjDefGroups, MapMem_Entities, MapMem_Lights, MapMem_Links, MapMem_CacheLights, MapMem_Counters
};

struct MapMemCounts {
  int32_t           inUse[MapMem_Counters];
  int32_t           free[MapMem_Counters];
};

typedef TYList<CMapBaseObj, &CMapBaseObj::poolLink>    CMapBaseObjList;
typedef TYList<CChunkLiquid, &CChunkLiquid::poolLink>  CChunkLiquidList;

// ---- life --------------------------------------------------------------------------------------------
void              MapMemInitialize        ();   // zeroes the counters
// Asserts that nothing is in use and returns every free record to the heap.
void              MapMemShutdown          ();
const MapMemCounts& MapMemGetCounts       ();

// ---- pools: a failed heap allocation asserts the type's word, and every release check is fatal -------
// A link for its owner, at the end of the owner's parentLinkList ("owner" when null).
CMapBaseObjLink*  MapMemAllocLink         (CMapBaseObj* owner);
void              MapMemFreeLink          (CMapBaseObjLink* link);
CMapEntity*       MapMemAllocEntity       ();
void              MapMemFreeEntity        (CMapEntity* entity);
CMapDoodadDef*    MapMemAllocDoodadDef    ();
void              MapMemFreeDoodadDef     (CMapDoodadDef* doodadDef);
CMapLight*        MapMemAllocLight        ();
void              MapMemFreeLight         (CMapLight* light);
CMapCacheLight*   MapMemAllocCacheLight   ();
void              MapMemFreeCacheLight    (CMapCacheLight* cacheLight);
CMapArea*         MapMemAllocArea         ();
void              MapMemFreeArea          (CMapArea* area);
CMapChunk*        MapMemAllocChunk        ();
void              MapMemFreeChunk         (CMapChunk* chunk);
CMapObjDef*       MapMemAllocMapObjDef    ();
void              MapMemFreeMapObjDef     (CMapObjDef* mapObjDef);
CMapObjDefGroup*  MapMemAllocMapObjDefGroup();
void              MapMemFreeMapObjDefGroup(CMapObjDefGroup* mapObjDefGroup);
CChunkLayer*      MapMemAllocChunkLayer   ();
void              MapMemFreeChunkLayer    (CChunkLayer* layer);
CChunkTex*        MapMemAllocChunkTex     ();
void              MapMemFreeChunkTex      (CChunkTex* tex);
// Taken out of any chunk list it is in.
CMapSoundEmitter* MapMemAllocSoundEmitter ();
void              MapMemFreeSoundEmitter  (CMapSoundEmitter* soundEmitter);
CChunkLiquid*     MapMemAllocChunkLiquid  ();
// Takes the chunk's liquid slot and clears it ("cl" when it is empty).
void              MapMemFreeChunkLiquid   (CChunkLiquid** slot);

// ---- the used lists ------------------------------------------------------------------------------------
CMapBaseObjList&  MapMemEntityList        ();
CMapBaseObjList&  MapMemLightList         ();
CMapBaseObjList&  MapMemAreaList          ();
CMapBaseObjList&  MapMemChunkList         ();
CMapBaseObjList&  MapMemMapObjDefGroupList();
CChunkLiquidList& MapMemChunkLiquidList   ();

// ---- the module's global placement lists ----------------------------------------------------------------
CMapChildLinkList& MapGlobalDoodadDefLinks ();   // doodads placed through the world facade
CMapChildLinkList& MapGlobalMapObjDefLinks ();   // map-wide and ad-hoc map objects
