// Owner: Source/Object/ObjectClient/UnitCombat_C.cpp
// Combat mode, melee attacks and their presentation.
#include "Object/ObjectClient/Unit_C.h"
#include "Standins/Standins.h"

#include <cinttypes>

void CGUnit_C::AttackStop() { StandinsRecord("CGUnit_C::AttackStop"); }
void CGUnit_C::AttackStart(uint64_t victim) { StandinsRecord("CGUnit_C::AttackStart(0x%016" PRIX64 ")", victim); }
void CGUnit_C::OnAttackStopped() { StandinsRecord("CGUnit_C::OnAttackStopped"); }
void CGUnit_C::OnAttacked(uint32_t victimState, uint64_t) { StandinsRecord("CGUnit_C::OnAttacked(%u)", victimState); }
void UnitCombatInitialize() { StandinsRecord("UnitCombatInitialize"); }
void UnitCombatShutdown() { StandinsRecord("UnitCombatShutdown"); }
