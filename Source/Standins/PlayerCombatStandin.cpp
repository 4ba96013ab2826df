// Owner: Source/Object/ObjectClient/PlayerCombat_C.cpp
// Combat mode and the melee presentation of the player.
#include "Object/ObjectClient/CGPlayer_C.h"
#include "Standins/Standins.h"

#include "DB/DBClient/ClientDB.h"

#include <cinttypes>

void CGPlayer_C::SetCombatMode(int on) { StandinsRecord("CGPlayer_C::SetCombatMode(%d)", on); }
int  CGPlayer_C::UpdateReadyAnim(int forced) {
  StandinsRecord("CGPlayer_C::UpdateReadyAnim(%d)", forced);
  return 0;
}
void CGPlayer_C::KillCombatTimers() { StandinsRecord("CGPlayer_C::KillCombatTimers"); }
// The player's combat-mode flag: the active player stands ready while it is set.
int CGPlayer_C::IsInCombatMode() {
  StandinsRecord("CGPlayer_C::IsInCombatMode(0x%016" PRIX64 ")", GetGUID());
  return 0;
}
// No attack starts before melee combat exists.
int CGPlayer_C::AttackTarget() {
  StandinsRecord("CGPlayer_C::AttackTarget");
  return 0;
}
void CGPlayer_C::OnSpellCastStart(const SpellRec* spell, uint32_t reason) {
  StandinsRecord("CGPlayer_C::OnSpellCastStart(%d, %u)", spell ? spell->m_ID : 0, reason);
}
void CGPlayer_C::AddDeferredDamage(int32_t amount, uint32_t flags, int own, uint64_t) {
  StandinsRecord("CGPlayer_C::AddDeferredDamage(%d, 0x%X, %d)", amount, flags, own);
}
void CGPlayer_C::AddDeferredSpellMiss(uint32_t reason, uint32_t spell, uint64_t) {
  StandinsRecord("CGPlayer_C::AddDeferredSpellMiss(%u, %u)", reason, spell);
}
