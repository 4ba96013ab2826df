// Owner: Source/Object/ObjectClient/PlayerMessages_C.cpp
// The player's server messages and the inventory, vendor and NPC actions they lead to: initial
// spells and action buttons, area triggers, item clocks, equip confirmations, buying, repop.
#include "Object/ObjectClient/CGPlayer_C.h"
#include "Object/ObjectClient/CGItem_C.h"
#include "Standins/Standins.h"

#include <cinttypes>

void CGPlayer_C::QuestGiverQueryQuest(uint64_t giver, uint32_t quest) {
  StandinsRecord("CGPlayer_C::QuestGiverQueryQuest(0x%016" PRIX64 ", %u)", giver, quest);
}
void CGPlayer_C::RepopMe() { StandinsRecord("CGPlayer_C::RepopMe"); }
void CGPlayer_C::BuyItem(uint64_t vendor, uint32_t item, uint32_t count, uint32_t unknown) {
  StandinsRecord("CGPlayer_C::BuyItem(0x%016" PRIX64 ", %u, %u, %u)", vendor, item, count, unknown);
}
void PlayerForgetEquipConfirmations() { StandinsRecord("PlayerForgetEquipConfirmations"); }

// The base state looting asks for (ANIM_STATE_LOOTBEGIN or 0), taken before the unit's choice.
int32_t CGPlayer_C::GetLootAnimState() {
  StandinsRecord("CGPlayer_C::GetLootAnimState(0x%016" PRIX64 ")", GetGUID());
  return 0;
}

// The NPC requests a right-click sends.
#define NPC_REQUEST(name)                                                                              \
  void CGPlayer_C::name(uint64_t npc) { StandinsRecord("CGPlayer_C::" #name "(0x%016" PRIX64 ")", npc); }
NPC_REQUEST(ListInventory)
NPC_REQUEST(QueryTaxiNodes)
NPC_REQUEST(RequestTrainerList)
NPC_REQUEST(ActivateBinder)
NPC_REQUEST(ActivateBanker)
NPC_REQUEST(QuestGiverHello)
NPC_REQUEST(ActivatePetitionVendor)
NPC_REQUEST(RequestTabardDesigner)
NPC_REQUEST(RequestLoot)
NPC_REQUEST(QueryQuestGiverStatus)
NPC_REQUEST(QueryTaxiStatus)
#undef NPC_REQUEST
void CGPlayer_C::RefreshMarkedNPCIcon(CGUnit_C* unit) {
  StandinsRecord("CGPlayer_C::RefreshMarkedNPCIcon(0x%016" PRIX64 ")", unit->GetGUID());
}
bool CGPlayer_C::HasQuestLogEntryFor(uint32_t entry) {
  StandinsRecord("CGPlayer_C::HasQuestLogEntryFor(%u)", entry);
  return false;
}
