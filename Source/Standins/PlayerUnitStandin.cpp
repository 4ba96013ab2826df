// Owner: Source/Object/ObjectClient/Unit_C.cpp
// What the player's console commands ask of the units' death holds.
#include "Object/ObjectClient/CGPlayer_C.h"
#include "Standins/Standins.h"

#include <cinttypes>

void PlayerUnitLogDeathHolds(CGUnit_C* unit, uint32_t) {
  StandinsRecord("CGUnit_C::LogDeathHolds(0x%016" PRIX64 ")", unit->GetGUID());
}
