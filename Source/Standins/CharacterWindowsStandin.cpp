// Owner: Source/Ui/CGCharacterWindows.cpp
// The character windows, portraits, zone texts and loot.
#include "Ui/CGGameUI.h"
#include "Ui/CGBankFrame.h"
#include "Ui/CGContainerFrame.h"
#include "Ui/CGPaperDollInfoFrame.h"
#include "Ui/PartyFrame.h"
#include "Standins/Standins.h"

#include <cinttypes>

void CGGameUI::OnAutoFollow(uint32_t type, uint64_t newGUID, uint64_t previousGUID) {
  StandinsRecord("CGGameUI::OnAutoFollow(%u, 0x%016" PRIX64 ", 0x%016" PRIX64 ")", type, newGUID, previousGUID);
}
void CGGameUI::OnSpellMiss(uint64_t target, uint32_t reason) {
  StandinsRecord("CGGameUI::OnSpellMiss(0x%016" PRIX64 ", %u)", target, reason);
}
void CGGameUI::OnUnitCombat(uint64_t victim, uint32_t victimState, uint32_t hitFlags, uint32_t damage) {
  StandinsRecord("CGGameUI::OnUnitCombat(0x%016" PRIX64 ", %u, 0x%X, %u)", victim, victimState, hitFlags, damage);
}
void CGGameUI::UpdateUnitName(uint64_t guid) { StandinsRecord("CGGameUI::UpdateUnitName(0x%016" PRIX64 ")", guid); }
void CGGameUI::SetMinimapZoneText(const char* text) {
  StandinsRecord("CGGameUI::SetMinimapZoneText(\"%s\")", text ? text : "(null)");
}
void CGGameUI::SetZoneText(uint32_t zoneId, const char* zoneText, const char* subzoneText) {
  StandinsRecord("CGGameUI::SetZoneText(%u, \"%s\", \"%s\")", zoneId, zoneText ? zoneText : "(null)",
                 subzoneText ? subzoneText : "(null)");
}
const char* CGGameUI::GetZoneText() { StandinsRecord("CGGameUI::GetZoneText"); return ""; }
const char* CGGameUI::GetSubZoneText() { StandinsRecord("CGGameUI::GetSubZoneText"); return ""; }
const char* CGGameUI::GetMinimapZoneText() { StandinsRecord("CGGameUI::GetMinimapZoneText"); return ""; }
void CGGameUI::CloseLoot(int sendRelease, int unused) { StandinsRecord("CGGameUI::CloseLoot(%d, %d)", sendRelease, unused); }
void CGGameUI::BeginLoot(uint64_t guid, uint32_t money, uint32_t lootType) {
  StandinsRecord("CGGameUI::BeginLoot(0x%016" PRIX64 ", %u, %u)", guid, money, lootType);
}
void CGGameUI::RefreshPaperDoll()        { StandinsRecord("CGGameUI::RefreshPaperDoll"); }
void CGGameUI::OnPaperDollHandChanged(uint32_t h) { StandinsRecord("CGGameUI::OnPaperDollHandChanged(%u)", h); }
void CGGameUI::RefreshItemButtons(uint64_t g) { StandinsRecord("CGGameUI::RefreshItemButtons(%llu)", (unsigned long long)g); }
void CGGameUI::RefreshItemWindows(uint64_t g) { StandinsRecord("CGGameUI::RefreshItemWindows(%llu)", (unsigned long long)g); }
void CGContainerFrame::OnItemChanged(uint64_t guid) {
  StandinsRecord("CGContainerFrame::OnItemChanged(0x%016" PRIX64 ")", guid);
}
void CGContainerFrame::SignalCooldownUpdate(uint64_t guid) {
  StandinsRecord("CGContainerFrame::SignalCooldownUpdate(0x%016" PRIX64 ")", guid);
}
void CGPaperDollInfoFrame::OnInventoryItemChanged(uint64_t guid) {
  StandinsRecord("CGPaperDollInfoFrame::OnInventoryItemChanged(0x%016" PRIX64 ")", guid);
}

// ---- m79: the player's notices ---------------------------------------------------------------------------
void CGGameUI::OnHeal(uint64_t guid, uint32_t amount) {
  StandinsRecord("CGGameUI::OnHeal(0x%016" PRIX64 ", %u)", guid, amount);
}
void CGGameUI::OnItemPushResult(uint32_t bag, uint32_t item, uint64_t receiver, uint32_t pushed, uint32_t show) {
  StandinsRecord("CGGameUI::OnItemPushResult(%u, %u, 0x%016" PRIX64 ", %u, %u)", bag, item, receiver, pushed, show);
}
void CGContainerFrame::OpenBag(uint64_t guid) { StandinsRecord("CGContainerFrame::OpenBag(0x%016" PRIX64 ")", guid); }
void CGBankFrame::Open(uint64_t guid) { StandinsRecord("CGBankFrame::Open(0x%016" PRIX64 ")", guid); }
void CGGameUI::OnUnitWound(uint64_t victim, uint32_t amount, uint32_t school, uint32_t flags) {
  StandinsRecord("CGGameUI::OnUnitWound(0x%016" PRIX64 ", %u, %u, 0x%X)", victim, amount, school, flags);
}
void CGGameUI::OnDamageLog(uint64_t victim, uint32_t amount) {
  StandinsRecord("CGGameUI::OnDamageLog(0x%016" PRIX64 ", %u)", victim, amount);
}
void CGGameUI::OnSpellDamageLog(uint64_t victim, uint32_t amount, uint32_t school, uint32_t flags) {
  StandinsRecord("CGGameUI::OnSpellDamageLog(0x%016" PRIX64 ", %u, %u, 0x%X)", victim, amount, school, flags);
}

// ---- p83: the party frame's members and the invitations ------------------------------------------------
// The party's own calls do the work meanwhile; these record what the character windows are told.
void CGGameUI::ClearParty() {
  StandinsRecord("CGGameUI::ClearParty");
  CGPartyFrame::ClearParty();
}
void CGGameUI::AddPartyMember(int32_t slot, uint64_t guid) {
  StandinsRecord("CGGameUI::AddPartyMember(%d, 0x%016" PRIX64 ")", slot, guid);
}
void CGGameUI::SetPartyLeader(uint64_t guid) {
  StandinsRecord("CGGameUI::SetPartyLeader(0x%016" PRIX64 ")", guid);
  CGPartyFrame::SetLeader(guid);
}
void CGGameUI::SetLootMethod(uint32_t method, uint64_t lootMaster) {
  StandinsRecord("CGGameUI::SetLootMethod(%u, 0x%016" PRIX64 ")", method, lootMaster);
  CGPartyFrame::SetLootMethod(method, lootMaster);
}
uint64_t CGGameUI::GetPartyMemberGUID(int32_t slot) { return CGPartyFrame::GetMemberGUID(slot); }
void CGGameUI::OnPartyInviteRequest(const char* inviter) {
  StandinsRecord("CGGameUI::OnPartyInviteRequest(\"%s\")", inviter ? inviter : "(null)");
}
void CGGameUI::OnPartyInviteCancel() { StandinsRecord("CGGameUI::OnPartyInviteCancel"); }
void CGGameUI::OnGuildInviteRequest(const char* inviter, const char* guild) {
  StandinsRecord("CGGameUI::OnGuildInviteRequest(\"%s\", \"%s\")", inviter ? inviter : "(null)", guild ? guild : "(null)");
}
