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
  bool                groupHit            = false;
  float               groupFraction       = 1.0f;
  CMapObjDef*         groupPlacement      = nullptr;
  uint16_t            groupIndices[2]     = {0, 0xFFFF};
  uint32_t            debugStats[22]      = {};
};
extern MapStandinAnswers g_mapStandin;

void              MapGetDebugStats      (uint32_t stats[22]);
