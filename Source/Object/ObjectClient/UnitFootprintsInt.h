// Internals of the unit footprints shared with their tests: the world services the decals use
// (replaceable) and a read-only view of the decals kept.
#pragma once

#include "Quillan/C3Vector.h"
#include "Quillan/CAaBox.h"

#include <cstdint>
#include <vector>

// The ground triangles in a box, into the world's batch list (cleared by the caller), and the
// active camera's position (false without a camera).
struct FOOTPRINTWORLD {
  bool (*queryPoint)    (const NQuillan::CAaBox& box, uint32_t flags);
  bool (*cameraPosition)(NQuillan::C3Vector* position);
};
// Null restores the world's own.
void UnitFootprintsSetWorld(const FOOTPRINTWORLD* world);

// Each call of the three laying operations as text, before anything is checked, e.g.
// "UnitBloodSplatLay(5, 2)". Null stops it.
typedef void (*FOOTPRINTTRACE)(const char* call);
void UnitFootprintsSetTrace(FOOTPRINTTRACE trace);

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
