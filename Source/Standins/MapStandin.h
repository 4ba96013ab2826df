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
  bool                mapLoaded           = false;
  uint32_t            areaId              = 0;
  float               height              = 0.0f;
  uint32_t            liquidKind          = 15;
  CGxTex*             liquidTexture       = nullptr;   // MapLiquidTexture's answer for every kind
  float               liquidLevel         = 0.0f;
  bool                segmentHit          = false;
  float               segmentFraction     = 1.0f;
  NQuillan::C3Vector  segmentStart, segmentEnd;       // the last MapIntersectSegment asked
  bool                terrainHit          = false;
  float               terrainFraction     = 1.0f;
  bool                groupHit            = false;
  float               groupFraction       = 1.0f;
  CMapObjDef*         groupPlacement      = nullptr;
  uint16_t            groupIndices[2]     = {0, 0xFFFF};
  CMapObjDef*         createMapObjDef     = nullptr;   // null: a fresh one from the pool
  CMapDoodadDef*      createDoodadDef     = nullptr;
  CGxPixelShader*     waterShader         = nullptr;
  bool                doodadLinkHit       = false;   // the group instance's doodad test
  float               doodadLinkFraction  = 1.0f;
  uint32_t            groundMaterial      = 0;       // 0: no chunk
  bool                fogInside           = false;   // both fog queries
  SMOFogSetting       fogs[2]             = {};
  float               fogStrength         = 1.0f;
  uint32_t            liquidSoundSlot     = 9;       // 0 .. 8: the map object reports this kind
  uint32_t            liquidSoundDepth    = 9999;    // what the map object leaves in minDepth
  uint32_t            terrainSoundSlot    = 9;       // 0 .. 8: the terrain reports this kind
  uint32_t            minimapQuads        = 0;       // cells the group query appends
  bool                queryPointHit       = false;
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
bool              MapGetGroundMaterial  (const NQuillan::C3Vector& point, uint32_t* material);

void              MapLoad               (const char* mapName);
void              MapUnload             ();
bool              MapIsLoaded           ();
void              MapPreload            ();
void              MapPrepare            ();
void              MapUpdate             ();


CMapDoodadDef*    MapCreateDoodadDef    (const char* fileName, const NQuillan::C3Vector& position, float facing,
                                         uint32_t extra);
CMapObjDef*       MapCreateMapObjDef    (const char* fileName, const NQuillan::C3Vector& position, float facing,
                                         uint32_t extra);
void              MapFreeMapObjDef      (CMapObjDef* def);
void              MapFreeDoodadDef      (CMapDoodadDef* def);
void              MapLinkObject         (CMapBaseObj* object);

uint32_t          MapGetAreaId          (float x, float y);
float             MapGetHeight          (float x, float y);
bool              MapIntersectSegment   (const NQuillan::C3Vector& start, const NQuillan::C3Vector& end,
                                         NQuillan::C3Vector* hit, float* dist, uint32_t flags);
bool              MapIntersectEntitySegment(const NQuillan::C3Vector segment[2], float* dist, NQuillan::C4Plane* facet,
                                         uint32_t flags);
bool              MapIntersectTerrain   (const NQuillan::C3Vector& start, const NQuillan::C3Vector& end, float* dist,
                                         uint32_t flags, NQuillan::C4Plane* facet);
bool              MapIntersectMapObjGroups(const NQuillan::C3Vector& start, const NQuillan::C3Vector& end, float* dist,
                                         CMapObjDef** placement, uint16_t groups[2]);
bool              MapGetFacets          (const NQuillan::CAaBox& box, CWorldFacetList* facets, uint32_t flags);
bool              MapGetFacetsInFrustum (const CWFrustum& frustum, CWorldFacetList* facets, uint32_t flags);
uint32_t          MapQueryLiquid        (const NQuillan::C3Vector& point, float* level, NQuillan::C3Vector* flow);
void              MapQueryLiquidSounds  (const NQuillan::C3Vector& position, uint32_t slots[9], float radius,
                                         float* delta, float distances[9]);
// Ground triangles inside the box into the world's batch list.
bool              MapQueryPoint         (const NQuillan::CAaBox& box, uint32_t flags);
// The fogs of the camera's map-object group at the position.
bool              MapQueryMapObjFog     (const NQuillan::C3Vector& position, SMOFogSetting fogs[2], float* strength);
void              MapGetDebugStats      (uint32_t stats[22]);
CGxTex*           MapLiquidTexture      (uint32_t kind);
CGxPixelShader*   MapWaterSpecularShader();   // null: no specular water

