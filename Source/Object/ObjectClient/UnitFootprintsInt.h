// Internals of the unit footprints shared with their tests: the world services the decals use
// (replaceable) and a read-only view of the decals kept.
#pragma once

#include "Quillan/C3Vector.h"
#include "Quillan/C44Matrix.h"
#include "Quillan/CAaBox.h"

#include <cstdint>
#include <vector>

class CMapEntity;

// The ground triangles in a box, into the world's batch list (cleared by the caller); the active
// camera's position (false without a camera); the liquid at an entity (false outside liquid).
struct FOOTPRINTWORLD {
  bool (*queryPoint)    (const NQuillan::CAaBox& box, uint32_t flags);
  bool (*cameraPosition)(NQuillan::C3Vector* position);
  bool (*entityLiquid)  (CMapEntity* entity, float* level, uint32_t* kind);
};
// Null restores the world's own.
void UnitFootprintsSetWorld(const FOOTPRINTWORLD* world);

// Each call of the three laying operations as text, before anything is checked, e.g.
// "UnitBloodSplatLay(5, 2)". Null stops it.
typedef void (*FOOTPRINTTRACE)(const char* call);
void UnitFootprintsSetTrace(FOOTPRINTTRACE trace);

// The decal's matrix: mirrored in x, stretched along the longer side, turned by minus the facing.
NQuillan::C44Matrix UnitFootprintsDecalMatrix(float width, float length, float facing, bool mirror);

// One decal kept by a texture, oldest first.
struct FOOTPRINTDECALVIEW {
  const void*        owner;        // the batch owner (a terrain chunk)
  uint32_t           vertices;
  uint32_t           indices;
  uint8_t            alpha;        // as last drawn
  NQuillan::C3Vector centre;
};
// column -1: the footprint texture of the id; 0..4: that blood column's texture of the id.
std::vector<FOOTPRINTDECALVIEW> UnitFootprintsDecals(int32_t column, int32_t id);
