// Map load, preload and unload, and the day-and-night module's sky texture and star model
// loaders.
#include "WorldClient/MapPrepare.h"

#include "Base/Handle.h"
#include "Base/Status.h"
#include "Model/Model.h"
#include "Services/AsyncFileRead.h"
#include "Services/SysMessage.h"
#include "Services/Texture.h"
#include "WorldClient/DayNight.h"
#include "WorldClient/Map.h"
#include "WorldClient/MapDoodadDef.h"
#include "WorldClient/MapLight.h"
#include "WorldClient/MapLoad.h"
#include "WorldClient/MapMem.h"
#include "WorldClient/MapObj.h"
#include "WorldClient/MapPurge.h"
#include "WorldClient/World.h"
#include "YFile2.h"
#include "YErr.h"

#include <cstdio>
#include <cstring>

using NQuillan::C3Vector;

namespace {

// Brings one map into memory, prepares its surroundings again on request and tears it down, with
// CMap::qdtFile held open from load to unload. MapLoad stores the directory and name, opens the
// table, links the global map object if the table has one and then prepares everything
// synchronously. MapPreload drops areas and caches and prepares again from the same open file.
// MapLoad expects no table to be open, so MapUnload has to run between two loads. The sky and star
// loaders only fill and empty slots the caller passes in.
char s_mapDir[256];
char s_mapName[256];

// Restarts at the head each time, so it relies on MapMemFreeLink taking the link off the list. The
// owner is read before its link is freed. mapObjs must match the list, as it decides the cast.
void FreeGlobalLinks(CMapChildLinkList& list, bool mapObjs) {
  while (CMapBaseObjLink* link = list.Head()) {
    CMapBaseObj* owner = link->owner;
    MapMemFreeLink(link);
    if (mapObjs)
      MapPurgeMapObjDef(static_cast<CMapObjDef*>(owner));
    else
      MapPurgeDoodadDef(static_cast<CMapDoodadDef*>(owner));
  }
}

// Prepares the rectangles the world computed, reading everything at once.
void PrepareSynchronously() {
  // Stays set on return; MapLoad and MapPreload clear it when they are done.
  g_mapLoadSynchronous = 1;
  MapPrepare();
  AsyncFileReadWaitAll();
}

}  // namespace

const char* MapGetDirectory() { return s_mapDir; }
const char* MapGetName() { return s_mapName; }

void MapLoad(const char* mapName) {
  CMap::ChooseTerrainShaders(CWorld::renderFlags);
  std::snprintf(s_mapDir, sizeof(s_mapDir), "World\\Maps\\%s", mapName);
  std::snprintf(s_mapName, sizeof(s_mapName), "%s", mapName);
  MapCreateGlobalLight();
  MapPurgeAllAreas();
  YASSERTTEXT(MapDoodadDefList().Head() == nullptr, "doodadDef == 0");
  YASSERTTEXT(MapMapObjDefList().Head() == nullptr, "mapObjDef == 0");
  CMapObj::PurgeUnreferenced();
  CMap::bActive         = true;
  CMap::hasGlobalMapObj = false;
  g_mapLoadSynchronous  = 1;
  MapReadLowDetail(s_mapDir, s_mapName);
  YASSERTTEXT(!CMap::qdtFile, "!qdtFile");
  char path[256];
  int  length = std::snprintf(path, sizeof(path), "%s\\%s.qdt", s_mapDir, s_mapName);
  // snprintf returns the length it wanted, so 256 or more means a cut path, which is not opened.
  if (!CMap::qdtFile && length > 0 && length < (int)sizeof(path))
    YFileOpenFile(path, &CMap::qdtFile);
  YASSERTTEXT(CMap::qdtFile, "qdtFile");
  if (CMap::qdtFile && MapReadTable(CMap::qdtFile)) {
    SMMapObjDef placement;
    if (MapGetGlobalMapObjDef(&placement)) {
      // The id comes from a counter that runs downwards and replaces whatever the placement held.
      placement.uniqueId = (uint32_t)CMap::nextUniqueId--;
      if (CMapObjDef* def = MapCreateMapObjDefFromPlacement(placement, C3Vector(0.0f, 0.0f, 0.0f))) {
        // Linked to the global list with no parent, so purging areas is not what frees it;
        // MapUnload empties that list itself.
        MapLinkChild(def, nullptr, &MapGlobalMapObjDefLinks());
        CMap::hasGlobalMapObj = true;
      }
    }
    PrepareSynchronously();
  }
  char lights[256];
  // The limit here is 255, so a length of 255 or more counts as cut and the day-and-night module
  // gets null instead of a partial path.
  int  lightsLength = std::snprintf(lights, 255, "%s\\%s", s_mapDir, "lights.lit");
  DayNightInitialize(lightsLength > 0 && lightsLength < 255 ? lights : nullptr);
  g_mapLoadSynchronous = 0;
}

void MapPreload() {
  MapPurgeAllAreas();
  CMapObj::PurgeUnreferenced();
  ModelCacheClear();
  TextureFlushAll();
  if (CMap::qdtFile)
    PrepareSynchronously();
  g_mapLoadSynchronous = 0;
}

// Definitions go before CMapObj::PurgeUnreferenced, since objects they still refer to would not
// count as unreferenced.
void MapUnload() {
  MapPurgeAllAreas();
  MapFreeLowDetail();
  MapFreeTable();
  FreeGlobalLinks(MapGlobalMapObjDefLinks(), true);
  FreeGlobalLinks(MapGlobalDoodadDefLinks(), false);
  YASSERTTEXT(MapGlobalDoodadDefLinks().Head() == nullptr, "doodadDefLinkList.Head() == 0");
  YASSERTTEXT(MapGlobalMapObjDefLinks().Head() == nullptr, "mapObjDefLinkList.Head() == 0");
  CMapObj::PurgeUnreferenced();
  if (CMap::qdtFile)
    YFileCloseFile(CMap::qdtFile);
  CMap::qdtFile = nullptr;
  DayNightShutdown();
  MapFreeGlobalLight();
  CMap::bActive         = false;
  CMap::hasGlobalMapObj = false;
}

// True from MapLoad to MapUnload, even when the table could not be read, because bActive is set
// before the file is opened.
bool MapIsLoaded() { return CMap::bActive; }

// ---- the day-and-night module's loaders ---------------------------------------------------------------
void MapLoadSkyTexture(const char* fileName, CTexture** slot) {
  CStatus     status;
  CGxTexFlags flags(GxTex_Linear, 0, 0, 0, 0, 0, 0);
  *slot = (CTexture*)TextureCreate(fileName, &status, flags, 0);
  SysMessageAddStatus(&status, SYSMSG_WORLD);
}

// An empty slot is accepted, and the slot is cleared, so a second call does nothing.
void MapReleaseSkyTexture(CTexture** slot) {
  if (*slot)
    HandleClose((HTEXTURE)*slot);
  *slot = nullptr;
}

void MapLoadStarsModel(void** slot) {
  CStatus status;
  HMODEL  model = ModelCreate("Environments\\Stars\\stars.mdl", nullptr, &status);
  SysMessageAddStatus(&status, SYSMSG_MODELS);
  if (model)
    ModelSetAnimation(model, 0, 0);
  *slot = model;
}

void MapReleaseStarsModel(void** slot) {
  if (*slot)
    HandleClose((HMODEL)*slot);
  *slot = nullptr;
}
