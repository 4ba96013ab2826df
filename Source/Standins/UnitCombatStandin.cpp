// Owner: Source/Object/ObjectClient/UnitCombat_C.cpp
// Combat mode, melee attacks and their presentation.
#include "Object/ObjectClient/Unit_C.h"
#include "Standins/Standins.h"

#include <cinttypes>

void CGUnit_C::OnAttacked(uint32_t victimState, uint64_t) { StandinsRecord("CGUnit_C::OnAttacked(%u)", victimState); }
