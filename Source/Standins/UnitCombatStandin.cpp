// Owner: Source/Object/ObjectClient/UnitCombat_C.cpp
// Combat mode, melee attacks and their presentation.
#include "Object/ObjectClient/Unit_C.h"
#include "Standins/Standins.h"

#include <cinttypes>

void CGUnit_C::AttackStop() { StandinsRecord("CGUnit_C::AttackStop"); }
void CGUnit_C::AttackStart(uint64_t victim) { StandinsRecord("CGUnit_C::AttackStart(0x%016" PRIX64 ")", victim); }
void CGUnit_C::OnAttackStopped() { StandinsRecord("CGUnit_C::OnAttackStopped"); }
void CGUnit_C::OnDeath() { StandinsRecord("CGUnit_C::OnDeath"); }
void CGUnit_C::OnAttacked(uint32_t victimState, uint64_t) { StandinsRecord("CGUnit_C::OnAttacked(%u)", victimState); }
void CGUnit_C::OnHitResult() { StandinsRecord("CGUnit_C::OnHitResult"); }
void CGUnit_C::EndCombatPresentation() {}
void CGUnit_C::OnCombatAnimFinished(uint32_t animID) { StandinsRecord("CGUnit_C::OnCombatAnimFinished(%u)", animID); }
void CGUnit_C::OnCombatEvent(const char* name, const NQuillan::C3Vector&) {
  StandinsRecord("CGUnit_C::OnCombatEvent(%s)", name);
}
void CGUnit_C::SetVictimState(uint32_t state, int dead, uint32_t durationMs) {
  StandinsRecord("CGUnit_C::SetVictimState(%u, %d, %u)", state, dead, durationMs);
}
void UnitCombatInitialize() { StandinsRecord("UnitCombatInitialize"); }
void UnitCombatShutdown() { StandinsRecord("UnitCombatShutdown"); }
void CGUnit_C::FinishCurrentRound() { StandinsRecord("CGUnit_C::FinishCurrentRound"); }
int  CGUnit_C::UpdateReadyAnim(int sheathed) {
  StandinsRecord("CGUnit_C::UpdateReadyAnim(%d)", sheathed);
  return 0;
}
uint32_t CGUnit_C::AdjustMissReason(uint32_t reason) {
  StandinsRecord("CGUnit_C::AdjustMissReason(%u)", reason);
  return reason;
}
