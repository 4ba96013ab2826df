// Owner: Source/WorldClient/MapLiquidSounds.cpp
#include "Standins/MapStandin.h"
#include "Standins/Standins.h"
#include "WorldClient/Map.h"
#include "WorldClient/MapMem.h"
#include "WorldClient/World.h"
#include "WorldClient/MapObj.h"
#include "WorldClient/World.h"
#include "YFile2.h"

#include <cfloat>

MapStandinAnswers g_mapStandin;


void MapQueryLiquidSounds(const NQuillan::C3Vector&, uint32_t slots[9], float radius, float*, float distances[9]) {
  StandinsRecord("MapQueryLiquidSounds(%g)", radius);
  if (g_mapStandin.terrainSoundSlot < 9) {
    slots[g_mapStandin.terrainSoundSlot]     = 1;
    distances[g_mapStandin.terrainSoundSlot] = 1.0f;
  }
}
void MapGetDebugStats(uint32_t stats[22]) {
  for (uint32_t i = 0; i < 22; ++i)
    stats[i] = g_mapStandin.debugStats[i];
}
CGxTex* MapLiquidTexture(uint32_t kind) {
  StandinsRecord("MapLiquidTexture(%u)", kind);
  return g_mapStandin.liquidTexture;
}
CGxPixelShader* MapWaterSpecularShader() { return g_mapStandin.waterShader; }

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

void CMapEntity::QueryMapObjLiquidSounds(uint32_t slots[9], float*, float distances[9], uint32_t* minDepth) {
  StandinsRecord("CMapEntity::QueryMapObjLiquidSounds(%u)", *minDepth);
  if (g_mapStandin.liquidSoundSlot < 9) {
    slots[g_mapStandin.liquidSoundSlot]     = 1;
    distances[g_mapStandin.liquidSoundSlot] = 1.0f;
  }
  *minDepth = g_mapStandin.liquidSoundDepth;
}
