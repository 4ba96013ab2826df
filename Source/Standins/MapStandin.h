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

// The terrain's lighting record: the world copies the day-and-night light into it.
struct CMapShadingRecord {
  NQuillan::C3Vector  lightVector;
  NQuillan::CImVector colors[3];    // colors[0]: the outdoor colour new entities take
  float               last;
};
extern CMapShadingRecord g_mapShadingRecord;

// What the stand-ins answer; tests set it.
struct MapStandinAnswers {
  bool                groupHit            = false;
  float               groupFraction       = 1.0f;
  CMapObjDef*         groupPlacement      = nullptr;
  uint16_t            groupIndices[2]     = {0, 0xFFFF};
  CMapObjDef*         createMapObjDef     = nullptr;   // null: a fresh one from the pool
  CMapDoodadDef*      createDoodadDef     = nullptr;
  bool                doodadLinkHit       = false;   // the group instance's doodad test
  float               doodadLinkFraction  = 1.0f;
  uint32_t            debugStats[22]      = {};
};
extern MapStandinAnswers g_mapStandin;

// ---- what the map objects use ------------------------------------------------------------------
// A world-space segment against the doodads or entities linked to a group instance.
bool              MapIntersectDoodadLinks(CMapObjDefGroup* group, const NQuillan::C3Vector& start,
                                         const NQuillan::C3Vector& end, float* dist);
bool              MapIntersectEntityLinks(CMapObjDefGroup* group, const NQuillan::C3Vector& start,
                                         const NQuillan::C3Vector& end, float* dist);
// The segment against every shown map-object placement; hit polygon and map object out.
struct SMOPoly;
bool              MapIntersectMapObjs   (const NQuillan::C3Vector& start, const NQuillan::C3Vector& end,
                                         uint32_t flags, uint32_t subFlags, float* dist, SMOPoly** poly,
                                         CMapObj** mapObj);



CMapDoodadDef*    MapCreateDoodadDef    (const char* fileName, const NQuillan::C3Vector& position, float facing,
                                         uint32_t extra);
CMapObjDef*       MapCreateMapObjDef    (const char* fileName, const NQuillan::C3Vector& position, float facing,
                                         uint32_t extra);

void              MapGetDebugStats      (uint32_t stats[22]);

