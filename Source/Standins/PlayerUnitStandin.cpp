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
void PlayerMovePetWatch(CGUnit_C* oldPet, CGUnit_C* newPet) {
  if (oldPet)
    StandinsRecord("CGUnit_C::ReleaseEventWatch(0x%016" PRIX64 ")", oldPet->GetGUID());
  if (newPet)
    StandinsRecord("CGUnit_C::AddEventWatch(0x%016" PRIX64 ")", newPet->GetGUID());
}
