// MapDoodadDef: placements and doodad definitions. A placement in a file (an area's doodad or
// map-object placement, the map table's map-wide map object, a doodad or light of a placed map
// object's group) or one the world makes at run time becomes a CMapDoodadDef or CMapObjDef,
// found again by its unique id (doodads also by their owner id) in doodadDefHash and
// mapObjDefHash. Also the doodads' models, their bounds and their lighting. Main thread only.
#pragma once

#include "WorldClient/MapArea.h"
#include "WorldClient/MapBaseObj.h"

#include <cstdint>

constexpr float MAP_PLACEMENT_OFFSET = 17066.666f;   // x and y of the offset of placements inside areas

// ---- the two tables ------------------------------------------------------------------------------
CMapDoodadDef*    MapFindDoodadDef        (int32_t uniqueId, uint32_t ownerId);
CMapObjDef*       MapFindMapObjDef        (int32_t uniqueId);
// doodadDefHash's record list: every doodad definition in service, in order of creation.
typedef TYList<CMapDoodadDef, &CMapDoodadDef::hashListLink> CMapDoodadDefList;
CMapDoodadDefList& MapDoodadDefList       ();
// mapObjDefHash's record list.
typedef TYList<CMapObjDef, &CMapObjDef::areaLink> CMapObjDefList;
CMapObjDefList&   MapMapObjDefList        ();
// Takes a definition out of its table (the pools call this when it is freed).
void              MapRemoveDoodadDef      (CMapDoodadDef* doodadDef);
void              MapRemoveMapObjDef      (CMapObjDef* mapObjDef);

// ---- placements from files -----------------------------------------------------------------------
// World position of a file placement: (ox - p2, oy - p0, oz + p1).
NQuillan::C3Vector MapPlacementPosition   (const float pos[3], const NQuillan::C3Vector& offset);
// Translation, then rotations about z by a1 + 180 degrees, y by a0 and x by a2 (object side).
NQuillan::C44Matrix MapPlacementMatrix    (const NQuillan::C3Vector& position, const float rot[3]);
// The existing terrain doodad of that unique id, or a new one with its world matrix.
CMapDoodadDef*    MapCreateDoodadDefFromPlacement(const SMDoodadDef& placement, const NQuillan::C3Vector& offset);
// The existing map-object definition of that unique id, or a new one with its matrix, box and
// map object.
CMapObjDef*       MapCreateMapObjDefFromPlacement(const SMMapObjDef& placement, const NQuillan::C3Vector& offset);

// Whether the record already has a link to that parent.
bool              MapHasParent            (const CMapBaseObj* owner, const CMapBaseObj* parent);

// ---- map objects' groups, doodads and lights (run by the preparation once a map object loaded) ----
class CMapObj;
class CMapObjGroup;
struct SMODoodadDef;
// The existing doodad of that index and owner, or a new one placed by the record inside the
// definition's matrix.
CMapDoodadDef*    MapCreateMapObjDoodadDef(uint32_t doodadIndex, const SMODoodadDef& record, const char* modelName,
                                           uint32_t ownerId, const NQuillan::C44Matrix& defMat);
// Flag 0x200, box and sphere from the map object, the light slots and one group per group index.
void              MapCreateMapObjDefGroups(CMapObj* mapObj, CMapObjDef* mapObjDef);
// The group's doodads of set 0 and of the placement's set; then the group's flag 0x20.
void              MapCreateGroupDoodads   (CMapObj* mapObj, CMapObjGroup* mapObjGroup, CMapObjDef* mapObjDef,
                                           CMapObjDefGroup* mapObjDefGroup);
// The group's lights of type 0; then the group's flag 0x40.
void              MapCreateGroupLights    (CMapObj* mapObj, CMapObjGroup* mapObjGroup, CMapObjDef* mapObjDef,
                                           CMapObjDefGroup* mapObjDefGroup);

// ---- doodad models --------------------------------------------------------------------------------
// ModelCreate's flags for a doodad under the world's flags, the load flag and wait.
uint32_t          MapDoodadModelFlags     (int wait);
void              MapCreateDoodadModel    (CMapDoodadDef* doodadDef, int wait);
// Box, sphere and collision box from the model under the world matrix; flag 0x200.
void              MapSetDoodadBoundsFromModel(CMapDoodadDef* doodadDef);
// After the doodad animation setting changed: every model the placements made, made again.
void              MapRecreateDoodadModels ();
// After the full alpha setting changed.
void              MapSetDoodadLayerMode   (int on);

// ---- lighting ------------------------------------------------------------------------------------
// The cached lights of the object at a position (doodads and entities): rebuilt from the lights
// of the chunks and groups it is linked to; the object's flag 0x01 cleared.
void              MapRebuildLightCache    (CMapBaseObj* object, CMapCacheLightList* cache, const NQuillan::C3Vector& position);
// Offers one light: at the front of the cache, as a directional light towards the object.
void              MapCacheLight           (CMapCacheLightList* cache, const CMapLight* light, const NQuillan::C3Vector& position);
// diffuse: raised to a value of at least floor; ambient: lowered to at most ceiling.
void              MapSplitLightColour     (NQuillan::CImVector colour, NQuillan::CImVector* diffuse, uint32_t floor,
                                           NQuillan::CImVector* ambient, uint32_t ceiling);
void              MapFreeLightCache       (CMapCacheLightList* cache);

// ---- run-time placements --------------------------------------------------------------------------
// Placements the world makes for game objects, under the next id of CMap::nextUniqueId (-2, -3,
// ...), at the position turned by angle about z. The doodad keeps its own copy of the name and
// creates its model at once; the map object is found or read by name. wait: synchronous.
CMapDoodadDef*    MapCreateDoodadDef      (const char* fileName, const NQuillan::C3Vector& position, float angle,
                                           uint32_t wait);
CMapObjDef*       MapCreateMapObjDef      (const char* fileName, const NQuillan::C3Vector& position, float angle,
                                           uint32_t wait);
// Moves position so that the low x and y corner of the definition's model (or map object) box,
// turned by angle about z and placed there, falls on the 4.1666665 grid. Nothing without a
// loaded model or map object.
void              MapSnapObjectDef        (CMapBaseObj* def, NQuillan::C3Vector* position, float angle);
// Flags 1, the position, scale 1 and a turn about z; bounds from a loaded model, else the point.
void              MapPlaceDoodadDef       (CMapDoodadDef* def, const NQuillan::C3Vector& position, float angle);
// The position and a turn about z with its inverse; with the map object loaded its bounds, the
// loaded groups' boxes and their lights follow the new matrix.
void              MapPlaceMapObjDef       (CMapObjDef* def, const NQuillan::C3Vector& position, float angle);
