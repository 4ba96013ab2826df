// Owner: Source/Object/ObjectClient/PlayerLoot_C.cpp
#include "Object/ObjectClient/CGPlayer_C.h"
#include "Standins/Standins.h"

// Refuses looting for every unit and reports skill 0 for every skill line, recording each
// question.
bool CGPlayer_C::CanLootUnit(CGUnit_C*) {
  StandinsRecord("CGPlayer_C::CanLootUnit");
  return false;
}
uint32_t CGPlayer_C::GetSkillValue(uint32_t skillLine) const {
  StandinsRecord("CGPlayer_C::GetSkillValue(%u)", skillLine);
  return 0;
}
