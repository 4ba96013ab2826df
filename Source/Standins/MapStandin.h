// The terrain's calls that the world makes whose modules are not built yet (map load, update,
// queries, water, drawing). The declarations are the owner's;
// MapStandin.cpp records each call and answers what a test set in g_mapStandin.
#pragma once

#include "Quillan/C3Vector.h"
#include "Quillan/C4Plane.h"
#include "Quillan/CAaBox.h"
#include "Quillan/CImVector.h"
#include "WorldClient/Map.h"
#include "WorldClient/MapBaseObj.h"
#include "WorldClient/MapLoad.h"
#include "WorldClient/MapPrepare.h"
#include "WorldClient/MapObjFile.h"
#include "Services/Texture.h"
#include "YLog.h"

#include <cstdint>

class CGxPixelShader;
class CGxTex;
class CWFrustum;
struct CWorldFacetList;

// What the stand-ins answer; tests set it.
struct MapStandinAnswers {
  CGxTex*             liquidTexture       = nullptr;   // MapLiquidTexture's answer for every kind
  bool                groupHit            = false;
  float               groupFraction       = 1.0f;
  CMapObjDef*         groupPlacement      = nullptr;
  uint16_t            groupIndices[2]     = {0, 0xFFFF};
  CGxPixelShader*     waterShader         = nullptr;
  uint32_t            liquidSoundSlot     = 9;       // 0 .. 8: the map object reports this kind
  uint32_t            liquidSoundDepth    = 9999;    // what the map object leaves in minDepth
  uint32_t            terrainSoundSlot    = 9;       // 0 .. 8: the terrain reports this kind
  uint32_t            debugStats[22]      = {};
};
extern MapStandinAnswers g_mapStandin;

void              MapQueryLiquidSounds  (const NQuillan::C3Vector& position, uint32_t slots[9], float radius,
                                         float* delta, float distances[9]);
void              MapGetDebugStats      (uint32_t stats[22]);
CGxTex*           MapLiquidTexture      (uint32_t kind);
CGxPixelShader*   MapWaterSpecularShader();   // null: no specular water

