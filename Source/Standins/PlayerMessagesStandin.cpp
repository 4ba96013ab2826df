// Owner: Source/Object/ObjectClient/PlayerMessages_C.cpp
// The player's server messages and the inventory, vendor and NPC actions they lead to: initial
// spells and action buttons, area triggers, item clocks, equip confirmations, buying, repop.
#include "Object/ObjectClient/CGPlayer_C.h"
#include "Object/ObjectClient/CGItem_C.h"
#include "Standins/Standins.h"

#include <cinttypes>

void CGPlayer_C::ApplyItemTimers(CGItem_C* item) {
  StandinsRecord("CGPlayer_C::ApplyItemTimers(0x%016" PRIX64 ")", item->GetGUID());
}
void CGPlayer_C::LearnInitialSpells() { StandinsRecord("CGPlayer_C::LearnInitialSpells"); }
void CGPlayer_C::PlaceActionButtons(const uint32_t*, uint32_t count) {
  StandinsRecord("CGPlayer_C::PlaceActionButtons(%u)", count);
}
void PlayerCheckAreaTriggers() {}
void PlayerForgetInitialSpells() { StandinsRecord("PlayerForgetInitialSpells"); }

// The base state looting asks for (ANIM_STATE_LOOTBEGIN or 0), taken before the unit's choice.
int32_t CGPlayer_C::GetLootAnimState() {
  StandinsRecord("CGPlayer_C::GetLootAnimState(0x%016" PRIX64 ")", GetGUID());
  return 0;
}
