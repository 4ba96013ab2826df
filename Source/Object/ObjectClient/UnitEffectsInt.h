// What the effect and missile files of the unit effects share.
#pragma once

#include "Quillan/C3Vector.h"

#include <cstdint>

class CGUnit_C;

// showEffectsStandalone is not 0 (or not registered yet).
bool UnitEffectsShowStandalone();
// The missile pass of the per-frame update.
void UnitEffectsUpdateMissiles(const NQuillan::C3Vector& cameraPosition, const NQuillan::C3Vector& viewDirection);
// The unit the GUID names, or null.
CGUnit_C* UnitEffectsUnitOf(uint64_t guid);
