// Owner: Source/WorldClient/MapUnload.cpp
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

void MapLoad(const char* name) {
  StandinsRecord("MapLoad(%s)", name);
  g_mapStandin.mapLoaded = true;
  CMap::bActive          = true;
  CMap::ChooseTerrainShaders(CWorld::renderFlags);
  CMapObj::PurgeUnreferenced();
}
void MapUnload() {
  StandinsRecord("MapUnload");
  g_mapStandin.mapLoaded = false;
  CMap::bActive          = false;
}
bool MapIsLoaded()             { return g_mapStandin.mapLoaded; }
void MapPreload()              { StandinsRecord("MapPreload"); }
void MapPrepare()              { StandinsRecord("MapPrepare"); CMapObj::UpdateAll(); }
void MapUpdate()               { StandinsRecord("MapUpdate"); }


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
void MapFreeMapObjDef(CMapObjDef* def) {
  StandinsRecord("MapFreeMapObjDef(%p, %u)", (void*)def, def->refCount);
  if (def->refCount || def == g_mapStandin.createMapObjDef)
    return;
  if (def->mapObj)
    def->mapObj->Release();
  def->mapObj = nullptr;
  MapMemFreeMapObjDef(def);   // the last reference: the record goes back to its pool
}
void MapFreeDoodadDef(CMapDoodadDef* def) {
  StandinsRecord("MapFreeDoodadDef(%p, %u)", (void*)def, def->refCount);
  if (!def->refCount && def != g_mapStandin.createDoodadDef)
    MapMemFreeDoodadDef(def);
}
void MapLinkObject(CMapBaseObj* object)    { StandinsRecord("MapLinkObject(%p)", (void*)object); }

uint32_t MapGetAreaId(float, float) { return g_mapStandin.areaId; }
float    MapGetHeight(float, float) { return g_mapStandin.height; }
bool MapIntersectSegment(const NQuillan::C3Vector& start, const NQuillan::C3Vector& end, NQuillan::C3Vector*, float* dist,
                         uint32_t flags) {
  StandinsRecord("MapIntersectSegment(%u)", flags);
  g_mapStandin.segmentStart = start;
  g_mapStandin.segmentEnd   = end;
  if (!g_mapStandin.segmentHit || g_mapStandin.segmentFraction >= *dist)
    return false;
  *dist = g_mapStandin.segmentFraction;
  return true;
}
bool MapIntersectEntitySegment(const NQuillan::C3Vector[2], float* dist, NQuillan::C4Plane*, uint32_t flags) {
  StandinsRecord("MapIntersectEntitySegment(0x%X)", flags);
  if (!g_mapStandin.segmentHit || g_mapStandin.segmentFraction >= *dist)
    return false;
  *dist = g_mapStandin.segmentFraction;
  return true;
}
bool MapIntersectTerrain(const NQuillan::C3Vector&, const NQuillan::C3Vector&, float* dist, uint32_t, NQuillan::C4Plane*) {
  StandinsRecord("MapIntersectTerrain");
  if (!g_mapStandin.terrainHit)
    return false;
  *dist = g_mapStandin.terrainFraction;
  return true;
}
bool MapIntersectMapObjGroups(const NQuillan::C3Vector&, const NQuillan::C3Vector&, float* dist, CMapObjDef** placement,
                              uint16_t groups[2]) {
  StandinsRecord("MapIntersectMapObjGroups");
  if (!g_mapStandin.groupHit || g_mapStandin.groupFraction >= *dist)
    return false;
  *dist      = g_mapStandin.groupFraction;
  *placement = g_mapStandin.groupPlacement;
  groups[0]  = g_mapStandin.groupIndices[0];
  groups[1]  = g_mapStandin.groupIndices[1];
  return true;
}
bool MapGetFacets(const NQuillan::CAaBox&, CWorldFacetList*, uint32_t flags) {
  StandinsRecord("MapGetFacets(0x%X)", flags);
  return false;
}
bool MapGetFacetsInFrustum(const CWFrustum&, CWorldFacetList*, uint32_t flags) {
  StandinsRecord("MapGetFacetsInFrustum(0x%X)", flags);
  return false;
}
uint32_t MapQueryLiquid(const NQuillan::C3Vector&, float* level, NQuillan::C3Vector* flow) {
  if (level)
    *level = g_mapStandin.liquidLevel;
  if (flow)
    *flow = NQuillan::C3Vector(0.0f);
  return g_mapStandin.liquidKind;
}
void MapQueryLiquidSounds(const NQuillan::C3Vector&, uint32_t slots[9], float radius, float*, float distances[9]) {
  StandinsRecord("MapQueryLiquidSounds(%g)", radius);
  if (g_mapStandin.terrainSoundSlot < 9) {
    slots[g_mapStandin.terrainSoundSlot]     = 1;
    distances[g_mapStandin.terrainSoundSlot] = 1.0f;
  }
}
bool MapQueryPoint(const NQuillan::CAaBox&, uint32_t flags) {
  StandinsRecord("MapQueryPoint(%u)", flags);
  return g_mapStandin.queryPointHit;
}
bool MapQueryMapObjFog(const NQuillan::C3Vector&, SMOFogSetting fogs[2], float* strength) {
  StandinsRecord("MapQueryMapObjFog");
  if (!g_mapStandin.fogInside)
    return false;
  fogs[0]   = g_mapStandin.fogs[0];
  fogs[1]   = g_mapStandin.fogs[1];
  *strength = g_mapStandin.fogStrength;
  return true;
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
void CMapEntity::SetupLights()      { StandinsRecord("CMapEntity::SetupLights(%p)", (void*)this); }
void CMapObjDef::SetupLights()      { StandinsRecord("CMapObjDef::SetupLights(%p)", (void*)this); }

void CMapEntity::Relink()           { StandinsRecord("CMapEntity::Relink(%p)", (void*)this); }
void CMapEntity::Update()           { StandinsRecord("CMapEntity::Update(%p)", (void*)this); }
void CMapChunk::Render()            { StandinsRecord("CMapChunk::Render(%p)", (void*)this); }
void CMapChunk::AddOccluder()       { StandinsRecord("CMapChunk::AddOccluder(%p)", (void*)this); }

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

bool MapGetGroundMaterial(const NQuillan::C3Vector&, uint32_t* material) {
  if (!g_mapStandin.groundMaterial)
    return false;
  *material = g_mapStandin.groundMaterial;
  return true;
}

bool CMapEntity::GetMapObjAndGroup(CMapObjDef** def, CMapObj** mapObj, CMapObjDefGroup** defGroup,
                                   CMapObjGroup** group) {
  if (!(entityFlags & Flag_InMapObj) || !mapObjDef || !mapObjDefGroup || !mapObjDef->mapObj)
    return false;
  *def      = mapObjDef;
  *mapObj   = mapObjDef->mapObj;
  *defGroup = mapObjDefGroup;
  *group    = mapObjDef->mapObj->GetGroup(mapObjDefGroup->groupIndex, 0);
  return *group != nullptr;
}


// ---- the entity's map-object facts ---------------------------------------------------------------
namespace {
struct EntityInside {
  CMapObjDef*      def      = nullptr;
  CMapObj*         mapObj   = nullptr;
  CMapObjDefGroup* defGroup = nullptr;
  CMapObjGroup*    group    = nullptr;
};
bool Inside(CMapEntity* entity, EntityInside* in) {
  return entity->GetMapObjAndGroup(&in->def, &in->mapObj, &in->defGroup, &in->group);
}
}  // namespace

bool CMapEntity::GetMapObjName(const char** name) {
  EntityInside in;
  if (!Inside(this, &in))
    return false;
  if (!in.def->cachedName)
    in.def->cachedName = MapObjGetAreaName((int32_t)in.mapObj->mapObjId, (int32_t)in.def->nameSet, -1);
  *name = in.def->cachedName;
  return true;
}

bool CMapEntity::GetMapObjGroupName(const char** name, uint32_t* groupIndex) {
  EntityInside in;
  if (!Inside(this, &in))
    return false;
  if (!in.defGroup->cachedName)
    in.defGroup->cachedName =
        MapObjGetAreaName((int32_t)in.mapObj->mapObjId, (int32_t)in.def->nameSet, (int32_t)in.group->groupId);
  *name       = in.defGroup->cachedName;
  *groupIndex = in.defGroup->groupIndex;
  return true;
}

bool CMapEntity::GetMapObjFileName(const char** name) {
  EntityInside in;
  if (!Inside(this, &in))
    return false;
  *name = in.mapObj->fileName;
  return true;
}

bool CMapEntity::GetMapObjIds(uint32_t* mapObjId, uint32_t* defId, uint32_t* groupIndex) {
  EntityInside in;
  if (!Inside(this, &in))
    return false;
  *mapObjId   = in.mapObj->mapObjId;
  *defId      = in.def->uniqueId;
  *groupIndex = in.defGroup->groupIndex;
  return true;
}

bool CMapEntity::GetMapObjTransforms(NQuillan::C44Matrix* placement, NQuillan::C44Matrix* inverse) {
  EntityInside in;
  if (!Inside(this, &in))
    return false;
  if (placement)
    *placement = in.def->mat;
  if (inverse)
    *inverse = in.def->invMat;
  return true;
}

bool CMapEntity::GetMapObjAreaRecords(const QMOAreaTableRec** group, const QMOAreaTableRec** whole) {
  EntityInside in;
  if (!Inside(this, &in))
    return false;
  int32_t id = (int32_t)in.mapObj->mapObjId, nameSet = (int32_t)in.def->nameSet;
  bool    g  = MapObjGetAreaRecord(id, nameSet, (int32_t)in.group->groupId, group);
  bool    w  = MapObjGetAreaRecord(id, nameSet, -1, whole);
  return g && w;
}

bool CMapEntity::GetMapObjGroupInfo(const NQuillan::CAaBox&, CWorldMinimapQuadList* quads) {
  EntityInside in;
  if (!Inside(this, &in))
    return false;
  StandinsRecord("CMapEntity::GetMapObjGroupInfo(%u)", in.defGroup->groupIndex);
  for (uint32_t i = 0; i < g_mapStandin.minimapQuads && quads->count < quads->capacity; ++i) {
    CWorldMinimapQuad& q = quads->quads[quads->count++];
    q            = CWorldMinimapQuad();
    q.groupIndex = (int32_t)in.defGroup->groupIndex;
    q.cellX      = (int32_t)i;
  }
  return true;
}

bool CMapEntity::QueryMapObjFog(SMOFogSetting fogs[2], float* strength) {
  EntityInside in;
  if (!Inside(this, &in))
    return false;
  StandinsRecord("CMapEntity::QueryMapObjFog");
  if (!g_mapStandin.fogInside)
    return false;
  fogs[0]   = g_mapStandin.fogs[0];
  fogs[1]   = g_mapStandin.fogs[1];
  *strength = g_mapStandin.fogStrength;
  return true;
}

void CMapEntity::QueryMapObjLiquidSounds(uint32_t slots[9], float*, float distances[9], uint32_t* minDepth) {
  StandinsRecord("CMapEntity::QueryMapObjLiquidSounds(%u)", *minDepth);
  if (g_mapStandin.liquidSoundSlot < 9) {
    slots[g_mapStandin.liquidSoundSlot]     = 1;
    distances[g_mapStandin.liquidSoundSlot] = 1.0f;
  }
  *minDepth = g_mapStandin.liquidSoundDepth;
}
