// Owner: Source/Ui/CGGameUI.cpp
#include "Ui/CGGameUI.h"
#include "Ui/CGTradeSkillFrame.h"
#include "Ui/CGCraftInfo.h"
#include "Ui/CGQuestLog.h"
#include "Ui/CGActionBarFrame.h"
#include "Ui/CGContainerFrame.h"
#include "Ui/CGPaperDollInfoFrame.h"
#include "Ui/CGTradeFrame.h"
#include "Standins/ItemUIStandinControl.h"
#include "Standins/Standins.h"

#include "Object/ObjectClient/CGItem_C.h"
#include "ObjectMgrClient/ObjMgrClient.h"

#include <cinttypes>

uint64_t g_itemUIStandinLootGUID;
uint64_t g_itemUIStandinCursorItem;
uint64_t g_itemUIStandinCursorContainer;
uint32_t g_itemUIStandinCursorSlot;

namespace {
void SetLocked(uint64_t guid, bool locked) {
  CGObject_C* object = ClntObjMgrGetObjectPtr(guid);
  if (!object || !object->IsA(TYPE_ITEM))
    return;
  CGItem_C* item = static_cast<CGItem_C*>(object);
  item->m_itemFlags = locked ? item->m_itemFlags | ITEM_LOCKED : item->m_itemFlags & ~ITEM_LOCKED;
}
}  // namespace

void CGGameUI::CloseLoot(int sendRelease, int unused) { StandinsRecord("CGGameUI::CloseLoot(%d, %d)", sendRelease, unused); }
uint64_t CGGameUI::GetLootGUID() { return g_itemUIStandinLootGUID; }
void CGGameUI::LockItem(uint64_t guid) {
  StandinsRecord("CGGameUI::LockItem(0x%016" PRIX64 ")", guid);
  SetLocked(guid, true);
}
void CGGameUI::UnlockItem(uint64_t guid) {
  StandinsRecord("CGGameUI::UnlockItem(0x%016" PRIX64 ")", guid);
  SetLocked(guid, false);
}
uint64_t CGGameUI::GetCursorItem() { return g_itemUIStandinCursorItem; }
void CGGameUI::GetCursorItemInfo(uint64_t* itemGUID, uint64_t* containerGUID, uint32_t* slot) {
  *itemGUID      = g_itemUIStandinCursorItem;
  *containerGUID = g_itemUIStandinCursorContainer;
  *slot          = g_itemUIStandinCursorSlot;
}

void CGTradeSkillFrame::UpdateTradeSkillList() { StandinsRecord("CGTradeSkillFrame::UpdateTradeSkillList"); }
void CGCraftInfo::UpdateCraftList() { StandinsRecord("CGCraftInfo::UpdateCraftList"); }
void CGQuestLog::UpdateQuestLog() { StandinsRecord("CGQuestLog::UpdateQuestLog"); }
void CGActionBarFrame::UpdateSpellButtons(uint32_t entry) { StandinsRecord("CGActionBarFrame::UpdateSpellButtons(%u)", entry); }
void CGContainerFrame::OnItemChanged(uint64_t guid) {
  StandinsRecord("CGContainerFrame::OnItemChanged(0x%016" PRIX64 ")", guid);
}
void CGContainerFrame::SignalCooldownUpdate(uint64_t guid) {
  StandinsRecord("CGContainerFrame::SignalCooldownUpdate(0x%016" PRIX64 ")", guid);
}
void CGPaperDollInfoFrame::OnInventoryItemChanged(uint64_t guid) {
  StandinsRecord("CGPaperDollInfoFrame::OnInventoryItemChanged(0x%016" PRIX64 ")", guid);
}

void CGTradeFrame::OnItemChanged(uint64_t guid) { StandinsRecord("CGTradeFrame::OnItemChanged(0x%016" PRIX64 ")", guid); }
void CGTradeFrame::RemoveItem(uint64_t guid) { StandinsRecord("CGTradeFrame::RemoveItem(0x%016" PRIX64 ")", guid); }
void CGTradeFrame::Refresh() { StandinsRecord("CGTradeFrame::Refresh"); }
void CGTradeFrame::OnTradeStatus(uint32_t status, uint32_t value1, uint8_t flag, uint32_t value2) {
  StandinsRecord("CGTradeFrame::OnTradeStatus(%u, %u, %u, %u)", status, value1, flag, value2);
}
