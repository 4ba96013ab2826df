// Footprints and footstep effects of units: not built yet. The declarations are the owner's;
// Standins/UnitFootprintsStandin.cpp records each call.
#pragma once

#include "Quillan/C3Vector.h"

#include <cstdint>

void UnitFootprintsInitialize();
void UnitFootprintsShutdown  ();
// The world frame's step while it draws the world: footprints laid, faded and drawn.
void UnitFootprintsRender    (const NQuillan::C3Vector& cameraPosition);
// A blood decal of the UnitBlood record at the position, sized by the unit's size class.
void UnitBloodSplatLay       (int32_t bloodId, uint32_t sizeClass, const NQuillan::C3Vector& position);
// A footprint of the kind and size at the foot's position, turned to the facing; mirror for the
// right foot.
void UnitFootprintLay   (int32_t kind, float width, float length, const NQuillan::C3Vector& position, float facing,
                         int mirror, uint32_t material);
// The splash and dust of a foot fall on the ground material.
void UnitFootstepEffects(const NQuillan::C3Vector& position, uint32_t material, float scale);
