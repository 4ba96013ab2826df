// The unit effects stand-in's state, for tests, with the interface it stands in for
// (Object/ObjectClient/UnitEffects.h).
#pragma once

#include "Object/ObjectClient/UnitEffects.h"

#include <cstdint>

// What UnitEffectGetSlotEffectId answers per slot (0 by default).
extern int32_t g_unitEffectsStandinSlotEffect[43];
