// Owner: Source/Object/ObjectClient/CGPlayer_C.cpp
// The players' and units' item operations.
#include "Object/ObjectClient/Unit_C.h"
#include "Object/ObjectClient/CGPlayer_C.h"
#include "Standins/PlayerStandinControl.h"
#include "Standins/Standins.h"

#include "Object/ObjectClient/CGItem_C.h"
#include "Ui/CGGameUI.h"

#include <cinttypes>

int      g_playerStandinCanUseItem = 1;
uint32_t g_playerStandinUseError   = 297;

CGBag* CGPlayer_C::GetBag() { return &m_bag; }

int CGPlayer_C::CanUseItem(const ItemStats_C*, uint32_t* error) {
  StandinsRecord("CGPlayer_C::CanUseItem");
  if (!g_playerStandinCanUseItem)
    *error = g_playerStandinUseError;
  return g_playerStandinCanUseItem;
}

void CGPlayer_C::OpenItem(CGItem_C* item) { StandinsRecord("CGPlayer_C::OpenItem(0x%016" PRIX64 ")", item->GetGUID()); }
void CGPlayer_C::UnwrapGift(CGItem_C* item) {
  StandinsRecord("CGPlayer_C::UnwrapGift(0x%016" PRIX64 ")", item->GetGUID());
}
void CGPlayer_C::SetPendingItem(CGItem_C* item) {
  StandinsRecord("CGPlayer_C::SetPendingItem(0x%016" PRIX64 ")", item->GetGUID());
  CGGameUI::LockItem(item->GetGUID());
}
void CGPlayer_C::UseCharterItem(uint64_t guid) { StandinsRecord("CGPlayer_C::UseCharterItem(0x%016" PRIX64 ")", guid); }
void CGPlayer_C::QuestGiverQueryQuest(uint64_t giver, uint32_t quest) {
  StandinsRecord("CGPlayer_C::QuestGiverQueryQuest(0x%016" PRIX64 ", %u)", giver, quest);
}

uint32_t CGPlayer_C::FindInventorySlot(uint64_t guid) {
  uint32_t count = m_bag.SlotCount();
  for (uint32_t i = 0; i < count; ++i)
    if (guid && m_bag.SlotGUID(i) == guid)
      return i;
  return 255;
}

void CGPlayer_C::AddPendingItemRecord() {
  ++m_pendingItemRecords;
  StandinsRecord("CGPlayer_C::AddPendingItemRecord(%u)", m_pendingItemRecords);
}

void CGPlayer_C::OnItemRecordArrived(CGItem_C* item, int found) {
  if (m_pendingItemRecords)
    --m_pendingItemRecords;
  StandinsRecord("CGPlayer_C::OnItemRecordArrived(0x%016" PRIX64 ", %d, %u)", item ? item->GetGUID() : 0, found,
                 m_pendingItemRecords);
}

void CGPlayer_C::ApplyItemTimers(CGItem_C* item) {
  StandinsRecord("CGPlayer_C::ApplyItemTimers(0x%016" PRIX64 ")", item->GetGUID());
}

void CGPlayer_C::OnItemStats(const ItemStats_C*) { StandinsRecord("CGPlayer_C::OnItemStats"); }
void CGPlayer_C::UpdateFarsight() { StandinsRecord("CGPlayer_C::UpdateFarsight"); }
