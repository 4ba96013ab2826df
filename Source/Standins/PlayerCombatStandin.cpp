// Owner: Source/Object/ObjectClient/PlayerCombat_C.cpp
// Combat mode and the melee presentation of the player.
#include "Object/ObjectClient/CGPlayer_C.h"
#include "Standins/Standins.h"

#include "DB/DBClient/ClientDB.h"

#include <cinttypes>

void CGPlayer_C::OnSpellCastStart(const SpellRec* spell, uint32_t reason) {
  StandinsRecord("CGPlayer_C::OnSpellCastStart(%d, %u)", spell ? spell->m_ID : 0, reason);
}
