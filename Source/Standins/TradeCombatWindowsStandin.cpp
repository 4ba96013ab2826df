// Owner: Source/Ui/CGTradeFrame.cpp
// The trade, vendor, loot and buff windows.
#include "Ui/CGGameUI.h"
#include "Ui/CGTradeFrame.h"
#include "Ui/CGMerchantFrame.h"
#include "Ui/CGLootFrame.h"
#include "Ui/CGBuffFrame.h"
#include "Standins/TradeCombatWindowsStandinControl.h"
#include "Standins/Standins.h"

#include <cinttypes>

void TradeCombatStandinReset() {
  g_tradeCombatStandinOfferedSlots = 0;
  g_tradeCombatStandinMerchantOpen = false;
}

// ---- loot and trade windows --------------------------------------------------------------------
uint64_t g_tradeCombatStandinLootGUID;
uint32_t g_tradeCombatStandinOfferedSlots;
// No trade partner offers anything before the trade window exists.
bool CGTradeFrame::IsPartnerSlotOffered(uint32_t slot) {
  StandinsRecord("CGTradeFrame::IsPartnerSlotOffered(%u)", slot);
  return slot < 8 && (g_tradeCombatStandinOfferedSlots >> slot & 1);
}
uint64_t CGGameUI::GetLootGUID() { return g_tradeCombatStandinLootGUID; }
uint64_t g_tradeCombatStandinVendorGUID;
uint64_t CGMerchantFrame::GetVendorGUID() { return g_tradeCombatStandinVendorGUID; }
void CGLootFrame::Open(uint64_t guid, uint32_t money, uint32_t lootType) {
  StandinsRecord("CGLootFrame::Open(0x%016" PRIX64 ", %u, %u)", guid, money, lootType);
}
void CGLootFrame::Close() { StandinsRecord("CGLootFrame::Close"); }
void CGLootFrame::ClearSlot(uint32_t slot) { StandinsRecord("CGLootFrame::ClearSlot(%u)", slot); }
void CGLootFrame::OnMoneyTaken() { StandinsRecord("CGLootFrame::OnMoneyTaken"); }
uint32_t CGLootFrame::GetSlotItem(uint32_t slot) {
  StandinsRecord("CGLootFrame::GetSlotItem(%u)", slot);
  return 0;
}
void CGTradeFrame::OnItemChanged(uint64_t guid) { StandinsRecord("CGTradeFrame::OnItemChanged(0x%016" PRIX64 ")", guid); }
void CGTradeFrame::RemoveItem(uint64_t guid) { StandinsRecord("CGTradeFrame::RemoveItem(0x%016" PRIX64 ")", guid); }
void CGTradeFrame::Refresh() { StandinsRecord("CGTradeFrame::Refresh"); }
void CGTradeFrame::OnTradeStatus(uint32_t status, uint32_t value1, uint8_t flag, uint32_t value2) {
  StandinsRecord("CGTradeFrame::OnTradeStatus(%u, %u, %u, %u)", status, value1, flag, value2);
}

// ---- the vendor window -----------------------------------------------------------------------------
void CGMerchantFrame::Open(const MERCHANTGOODS* goods, uint32_t count, uint64_t vendor) {
  StandinsRecord("CGMerchantFrame::Open(%u, %u, 0x%016" PRIX64 ")", count, count ? goods[count - 1].itemId : 0, vendor);
}
void CGMerchantFrame::UpdateAvailable(uint32_t merchantSlot, int32_t count, uint64_t vendor) {
  StandinsRecord("CGMerchantFrame::UpdateAvailable(%u, %d, 0x%016" PRIX64 ")", merchantSlot, count, vendor);
}
// No vendor window is open before the window exists.
bool g_tradeCombatStandinMerchantOpen;
bool CGMerchantFrame::IsOpen() {
  StandinsRecord("CGMerchantFrame::IsOpen");
  return g_tradeCombatStandinMerchantOpen;
}
// ---- m79: the player's notices ---------------------------------------------------------------------------
void CGBuffFrame::SetExpiry(uint32_t slot, uint32_t ms) { StandinsRecord("CGBuffFrame::SetExpiry(%u, %u)", slot, ms); }
