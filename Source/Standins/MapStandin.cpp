// Owner: Source/WorldClient/MapEntity.cpp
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
void MapLinkObject(CMapBaseObj* object)    { StandinsRecord("MapLinkObject(%p)", (void*)object); }

void MapQueryLiquidSounds(const NQuillan::C3Vector&, uint32_t slots[9], float radius, float*, float distances[9]) {
  StandinsRecord("MapQueryLiquidSounds(%g)", radius);
  if (g_mapStandin.terrainSoundSlot < 9) {
    slots[g_mapStandin.terrainSoundSlot]     = 1;
    distances[g_mapStandin.terrainSoundSlot] = 1.0f;
  }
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
