// Owner: Source/Object/ObjectClient/PlayerCombat_C.cpp
// Combat mode and the melee presentation of the player.
#include "Object/ObjectClient/CGPlayer_C.h"
#include "Standins/Standins.h"

#include "DB/DBClient/ClientDB.h"

#include <cinttypes>

int  CGPlayer_C::UpdateReadyAnim(int forced) {
  StandinsRecord("CGPlayer_C::UpdateReadyAnim(%d)", forced);
  return 0;
}
void CGPlayer_C::OnSpellCastStart(const SpellRec* spell, uint32_t reason) {
  StandinsRecord("CGPlayer_C::OnSpellCastStart(%d, %u)", spell ? spell->m_ID : 0, reason);
}
void CGPlayer_C::AddDeferredDamage(int32_t amount, uint32_t flags, int own, uint64_t) {
  StandinsRecord("CGPlayer_C::AddDeferredDamage(%d, 0x%X, %d)", amount, flags, own);
}
