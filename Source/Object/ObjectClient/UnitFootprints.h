// Marks units leave on the ground: footprints at each step and blood splats, both decals cut out of
// the ground triangles under a small box and faded out; and the footstep effects (the splash in
// shallow liquid, the terrain's dust). Main thread only.
#pragma once

#include "Quillan/C3Vector.h"

#include <cstdint>

class CGUnit_C;

// ---- constants -----------------------------------------------------------------------------------
constexpr uint32_t NUM_MONSTERSIZECLASSES     = 5;
constexpr uint32_t FOOTPRINT_PERSISTENT_MAX   = 512;     // footprints per texture
constexpr uint32_t FOOTPRINT_TIMED_MAX        = 64;      // blood splats per texture
constexpr float    FOOTPRINT_RANGE_SQ         = 10000.0f;
constexpr uint32_t FOOTPRINT_QUERY_FLAGS      = 0x122;   // terrain and map-object ground
constexpr uint32_t FOOTPRINT_BLOOD_COLUMNS    = 5;

// ---- interface -----------------------------------------------------------------------------------
// The console variables and the footprint and blood textures.
void UnitFootprintsInitialize();
void UnitFootprintsShutdown  ();
// The world frame's step while it draws the world: decals faded, culled and drawn.
void UnitFootprintsRender    (const NQuillan::C3Vector& cameraPosition);
// A blood decal of the UnitBlood record at the position, sized by the unit's size class.
void UnitBloodSplatLay       (int32_t bloodId, uint32_t sizeClass, const NQuillan::C3Vector& position);
// A footprint of the kind and size at the foot's position, turned to the facing; mirror for the
// right foot. material: the TerrainType row under the foot.
void UnitFootprintLay        (int32_t kind, float width, float length, const NQuillan::C3Vector& position,
                              float facing, int mirror, uint32_t material);
// The splash of a foot in shallow liquid and the terrain type's footstep effect.
void UnitFootstepEffects     (CGUnit_C* unit, const NQuillan::C3Vector& position, uint32_t material, float scale);
