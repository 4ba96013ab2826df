// Owner: Source/WorldClient/MapDebugStats.cpp
#include "Standins/MapStandin.h"
#include "Standins/Standins.h"
#include "WorldClient/Map.h"
#include "WorldClient/MapMem.h"
#include "WorldClient/World.h"
#include "WorldClient/MapObj.h"
#include "WorldClient/World.h"
#include "YFile2.h"

#include <cfloat>

CMapShadingRecord g_mapShadingRecord;
MapStandinAnswers g_mapStandin;


CMapDoodadDef* MapCreateDoodadDef(const char* fileName, const NQuillan::C3Vector&, float, uint32_t) {
  StandinsRecord("MapCreateDoodadDef(%s)", fileName);
  return g_mapStandin.createDoodadDef ? g_mapStandin.createDoodadDef : MapMemAllocDoodadDef();
}
CMapObjDef* MapCreateMapObjDef(const char* fileName, const NQuillan::C3Vector&, float, uint32_t) {
  StandinsRecord("MapCreateMapObjDef(%s)", fileName);
  CMapObjDef* def = g_mapStandin.createMapObjDef ? g_mapStandin.createMapObjDef : MapMemAllocMapObjDef();
  // The terrain ends the program on a missing file; the stand-in leaves such placements empty.
  if (def && !def->mapObj && fileName && YFileExists(fileName)) {
    def->mapObj = CMapObj::Create(fileName);
    if (def->mapObj && g_mapLoadSynchronous && !def->mapObj->IsLoaded())
      def->mapObj->WaitLoad();
  }
  return def;
}

void MapGetDebugStats(uint32_t stats[22]) {
  for (uint32_t i = 0; i < 22; ++i)
    stats[i] = g_mapStandin.debugStats[i];
}

// ---- the records' own operations ---------------------------------------------------------------
void CMapObjDef::SetupLights()      { StandinsRecord("CMapObjDef::SetupLights(%p)", (void*)this); }


// ---- what the map objects use ------------------------------------------------------------------


bool MapIntersectDoodadLinks(CMapObjDefGroup* group, const NQuillan::C3Vector&, const NQuillan::C3Vector&, float* dist) {
  StandinsRecord("MapIntersectDoodadLinks(%p)", (void*)group);
  if (!g_mapStandin.doodadLinkHit || g_mapStandin.doodadLinkFraction >= *dist)
    return false;
  *dist = g_mapStandin.doodadLinkFraction;
  return true;
}

bool MapIntersectEntityLinks(CMapObjDefGroup* group, const NQuillan::C3Vector&, const NQuillan::C3Vector&, float*) {
  StandinsRecord("MapIntersectEntityLinks(%p)", (void*)group);
  return false;
}

bool MapIntersectMapObjs(const NQuillan::C3Vector&, const NQuillan::C3Vector&, uint32_t flags, uint32_t subFlags,
                         float*, SMOPoly**, CMapObj**) {
  StandinsRecord("MapIntersectMapObjs(0x%X, 0x%X)", flags, subFlags);
  return false;
}

