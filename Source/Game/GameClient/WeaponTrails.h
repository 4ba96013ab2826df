// Weapon trails: not built yet. The declarations are the owner's;
// Standins/WorldEffectsStandin.cpp records each call.
#pragma once

#include "Model/Model.h"
#include "Quillan/CImVector.h"

#include <cstdint>

struct WTOBJECT;

void WeaponTrailsInitialize();
void WeaponTrailsShutdown();
// A trail hung on an attached weapon model; null when the model cannot carry one.
WTOBJECT* WeaponTrailsCreate(HMODEL model);
void      WeaponTrailsDestroy(WTOBJECT* trail);
// A swing of the colour for duration ms; fadeRate is the alpha step of each draw.
void      WeaponTrailsStartSwing(WTOBJECT* trail, const NQuillan::CImVector* color, int32_t fadeRate,
                                 uint32_t duration);
