// Owner: Source/Object/ObjectClient/Unit_C.cpp
// What the player's console commands ask of the units' forced animations and death holds.
#include "Object/ObjectClient/CGPlayer_C.h"
#include "Standins/Standins.h"

#include <cinttypes>

void PlayerUnitPlayForcedAnim(CGUnit_C* unit, const char* command) {
  StandinsRecord("CGUnit_C::PlayForcedAnim(0x%016" PRIX64 ", \"%s\")", unit->GetGUID(), command ? command : "");
}
void PlayerUnitClearForcedAnim(CGUnit_C* unit) {
  StandinsRecord("CGUnit_C::ClearForcedAnim(0x%016" PRIX64 ")", unit->GetGUID());
}
void PlayerUnitLogDeathHolds(CGUnit_C* unit, uint32_t) {
  StandinsRecord("CGUnit_C::LogDeathHolds(0x%016" PRIX64 ")", unit->GetGUID());
}
