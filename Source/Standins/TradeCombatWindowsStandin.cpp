// Owner: Source/Ui/CGReputationInfo.cpp
// The reputation window's standings.
#include "Ui/CGReputationInfo.h"
#include "Ui/CGGameUI.h"
#include "Ui/CGTradeFrame.h"
#include "Ui/CGMerchantFrame.h"
#include "Ui/CGPetInfo.h"
#include "Ui/CGLootFrame.h"
#include "Ui/CGBuffFrame.h"
#include "Standins/TradeCombatWindowsStandinControl.h"
#include "Standins/Standins.h"

#include "DB/DBClient/ClientDB.h"

#include <cinttypes>
#include <map>

namespace {
// Faction id to raw standing, as set by tests. GetStandingLevel only looks ids up and never
// inserts, so asking about a faction adds no entry.
std::map<int32_t, int32_t>& Standings() {
  static std::map<int32_t, int32_t> s_standings;
  return s_standings;
}
// Kept apart from Standings: being at war is not derived from the standing, so a test sets each on
// its own.
std::map<int32_t, int>& AtWar() {
  static std::map<int32_t, int> s_atWar;
  return s_atWar;
}
}  // namespace

void TradeCombatStandinSetStanding(int32_t faction, int32_t standing) { Standings()[faction] = standing; }
void TradeCombatStandinSetAtWar(int32_t faction, int atWar) { AtWar()[faction] = atWar; }
// Clears both maps, the pet GUID, the offered slots and the merchant window flag. The loot and
// vendor GUIDs keep their values, so a test that sets those puts them back itself.
void TradeCombatStandinReset() {
  Standings().clear();
  AtWar().clear();
  g_tradeCombatStandinPetGUID      = 0;
  g_tradeCombatStandinOfferedSlots = 0;
  g_tradeCombatStandinMerchantOpen = false;
}

// Tests set raw standing, and GetStandingRank turns it into the level returned here; a faction
// without an entry gets the rank for standing 0. faction must not be null, because its id is read
// straight away.
int CGReputationInfo::GetStandingLevel(const FactionRec* faction) {
  StandinsRecord("CGReputationInfo::GetStandingLevel(%d)", faction->m_ID);
  auto it = Standings().find(faction->m_ID);
  return GetStandingRank(it != Standings().end() ? it->second : 0);
}

int CGReputationInfo::IsAtWar(const FactionRec* faction) {
  StandinsRecord("CGReputationInfo::IsAtWar(%d)", faction->m_ID);
  auto it = AtWar().find(faction->m_ID);
  // An entry holding 0 counts the same as no entry, so setting a faction's value to 0 ends the war
  // without erasing it. Any nonzero value answers 1.
  return it != AtWar().end() && it->second;
}

// ---- loot and trade windows --------------------------------------------------------------------
uint64_t g_tradeCombatStandinLootGUID;
uint64_t g_tradeCombatStandinPetGUID;
uint32_t g_tradeCombatStandinOfferedSlots;
uint64_t CGPetInfo::GetPetGUID() { return g_tradeCombatStandinPetGUID; }
void     CGPetInfo::SignalCooldownUpdate() { StandinsRecord("CGPetInfo::SignalCooldownUpdate"); }
void CGPetInfo::Attack(uint64_t target) { StandinsRecord("CGPetInfo::Attack(0x%016" PRIX64 ")", target); }
// No trade partner offers anything before the trade window exists.
bool CGTradeFrame::IsPartnerSlotOffered(uint32_t slot) {
  StandinsRecord("CGTradeFrame::IsPartnerSlotOffered(%u)", slot);
  // The shift binds tighter than the mask, so the slot's bit moves to bit 0 and is then isolated.
  // With offered slots 0x05, slot 2 gives 1 and is offered, while slot 1 gives 2, whose low bit is
  // 0, and is not. Testing slot < 8 first also keeps the shift below the 32-bit width.
  return slot < 8 && (g_tradeCombatStandinOfferedSlots >> slot & 1);
}
// Answers the test's value without a journal line, as GetPetGUID and GetVendorGUID do.
uint64_t CGGameUI::GetLootGUID() { return g_tradeCombatStandinLootGUID; }
uint64_t g_tradeCombatStandinVendorGUID;
uint64_t CGMerchantFrame::GetVendorGUID() { return g_tradeCombatStandinVendorGUID; }
void CGLootFrame::Open(uint64_t guid, uint32_t money, uint32_t lootType) {
  StandinsRecord("CGLootFrame::Open(0x%016" PRIX64 ", %u, %u)", guid, money, lootType);
}
void CGLootFrame::Close() { StandinsRecord("CGLootFrame::Close"); }
void CGLootFrame::ClearSlot(uint32_t slot) { StandinsRecord("CGLootFrame::ClearSlot(%u)", slot); }
void CGLootFrame::OnMoneyTaken() { StandinsRecord("CGLootFrame::OnMoneyTaken"); }
// The answer is 0 for every slot, whatever was passed to Open, which keeps nothing.
uint32_t CGLootFrame::GetSlotItem(uint32_t slot) {
  StandinsRecord("CGLootFrame::GetSlotItem(%u)", slot);
  return 0;
}
void CGTradeFrame::OnItemChanged(uint64_t guid) { StandinsRecord("CGTradeFrame::OnItemChanged(0x%016" PRIX64 ")", guid); }
void CGTradeFrame::RemoveItem(uint64_t guid) { StandinsRecord("CGTradeFrame::RemoveItem(0x%016" PRIX64 ")", guid); }
void CGTradeFrame::Refresh() { StandinsRecord("CGTradeFrame::Refresh"); }
// flag is widened to int when passed through the variable arguments; at 0 to 255 it still prints
// correctly with %u.
void CGTradeFrame::OnTradeStatus(uint32_t status, uint32_t value1, uint8_t flag, uint32_t value2) {
  StandinsRecord("CGTradeFrame::OnTradeStatus(%u, %u, %u, %u)", status, value1, flag, value2);
}

// ---- the pet bar ---------------------------------------------------------------------------------
namespace {
// The order is the index GetModeToken takes: 0 is PASSIVE, 2 is AGGRESSIVE. That function writes
// the length 3 out by hand, so adding or removing a token here means changing its bound too.
const char* const s_modeTokens[]   = {"PASSIVE", "DEFENSIVE", "AGGRESSIVE"};
// Indexed by GetOrdersToken under the same rule with a bound of 4: index 3 gives DISMISS and index
// 4 gives null.
const char* const s_ordersTokens[] = {"WAIT", "FOLLOW", "ATTACK", "DISMISS"};
}  // namespace
void CGPetInfo::SignalShowGrid() { StandinsRecord("CGPetInfo::SignalShowGrid"); }
void CGPetInfo::SignalHideGrid() { StandinsRecord("CGPetInfo::SignalHideGrid"); }
const char* CGPetInfo::GetModeToken(uint32_t index) { return index < 3 ? s_modeTokens[index] : nullptr; }
const char* CGPetInfo::GetOrdersToken(uint32_t index) { return index < 4 ? s_ordersTokens[index] : nullptr; }

// ---- the vendor window -----------------------------------------------------------------------------
void CGMerchantFrame::Open(const MERCHANTGOODS* goods, uint32_t count, uint64_t vendor) {
  // Of the goods, only the last one's item id is journalled: for three goods, that of goods[2].
  // The test on count keeps count - 1 from wrapping below zero, so with a count of 0 the array is
  // not read and may be null.
  StandinsRecord("CGMerchantFrame::Open(%u, %u, 0x%016" PRIX64 ")", count, count ? goods[count - 1].itemId : 0, vendor);
}
void CGMerchantFrame::UpdateAvailable(uint32_t merchantSlot, int32_t count, uint64_t vendor) {
  StandinsRecord("CGMerchantFrame::UpdateAvailable(%u, %d, 0x%016" PRIX64 ")", merchantSlot, count, vendor);
}
// No vendor window is open before the window exists.
bool g_tradeCombatStandinMerchantOpen;
// The question itself is journalled, so the journal also shows each time the client asked.
bool CGMerchantFrame::IsOpen() {
  StandinsRecord("CGMerchantFrame::IsOpen");
  return g_tradeCombatStandinMerchantOpen;
}
// ---- m79: the player's notices ---------------------------------------------------------------------------
void CGBuffFrame::SetExpiry(uint32_t slot, uint32_t ms) { StandinsRecord("CGBuffFrame::SetExpiry(%u, %u)", slot, ms); }
void CGPetInfo::ClearActions() { StandinsRecord("CGPetInfo::ClearActions"); }
// The value is journalled as one plain decimal number, not split into parts, and nothing is stored
// for the slot.
void CGPetInfo::SetActionSlot(uint32_t slot, uint32_t value, int send) {
  StandinsRecord("CGPetInfo::SetActionSlot(%u, %u, %d)", slot, value, send);
}
void CGPetInfo::SetModeAndOrders(uint32_t word) { StandinsRecord("CGPetInfo::SetModeAndOrders(%u)", word); }
// The GUID is not kept: GetPetGUID goes on answering g_tradeCombatStandinPetGUID, so a test that
// needs the two to agree must set that variable as well.
void CGPetInfo::SetPet(uint32_t duration, uint64_t guid) {
  StandinsRecord("CGPetInfo::SetPet(%u, 0x%016" PRIX64 ")", duration, guid);
}
// This and the next two handlers read nothing from the message, so its read position does not move
// and Standings and AtWar stay as the test set them.
void CGReputationInfo::OnInitialFactions(CDataStore*) { StandinsRecord("CGReputationInfo::OnInitialFactions"); }
void CGReputationInfo::OnFactionVisible(CDataStore*) { StandinsRecord("CGReputationInfo::OnFactionVisible"); }
void CGReputationInfo::OnStandingChanged(CDataStore*) { StandinsRecord("CGReputationInfo::OnStandingChanged"); }
