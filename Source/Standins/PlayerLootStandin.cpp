// Owner: Source/Object/ObjectClient/PlayerLoot_C.cpp
#include "Object/ObjectClient/CGPlayer_C.h"
#include "Standins/Standins.h"

bool CGPlayer_C::CanLootUnit(CGUnit_C*) {
  StandinsRecord("CGPlayer_C::CanLootUnit");
  return false;
}
// Declared for the player's notices (m79) until PlayerSkills_C.cpp builds them.
void CGPlayer_C::OnSpellLearned(int32_t spell, int32_t a, int32_t b, int update) {
  StandinsRecord("CGPlayer_C::OnSpellLearned(%d, %d, %d, %d)", spell, a, b, update);
}
void CGPlayer_C::OnSpellRemoved(int32_t spell) { StandinsRecord("CGPlayer_C::OnSpellRemoved(%d)", spell); }
