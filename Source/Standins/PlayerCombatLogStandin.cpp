// Owner: Source/Object/ObjectClient/UnitCombatLog_C.cpp
// The combat log's local player.
#include "Object/ObjectClient/CGPlayer_C.h"
#include "Standins/Standins.h"

#include <cinttypes>

void CombatLogSetPlayer(CGPlayer_C* player) {
  StandinsRecord("CombatLogSetPlayer(0x%016" PRIX64 ")", player ? player->GetGUID() : 0);
}
