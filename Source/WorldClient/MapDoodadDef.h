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
// mapObjDefHash's record list: every map-object definition in service, in order of creation.
typedef TYList<CMapObjDef, &CMapObjDef::areaLink> CMapObjDefList;
CMapObjDefList&   MapMapObjDefList       ();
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
