// Owner: Source/Ui/CGCharacterWindows.cpp
// The character windows, portraits, zone texts, loot and the action bar.
#include "Ui/CGGameUI.h"
#include "Ui/CGActionBarFrame.h"
#include "Ui/CGContainerFrame.h"
#include "Ui/CGPaperDollInfoFrame.h"
#include "Ui/CGSpellBookFrame.h"
#include "Standins/Standins.h"

#include <cinttypes>

void CGGameUI::OnAutoFollow(uint32_t type, uint64_t newGUID, uint64_t previousGUID) {
  StandinsRecord("CGGameUI::OnAutoFollow(%u, 0x%016" PRIX64 ", 0x%016" PRIX64 ")", type, newGUID, previousGUID);
}
void CGGameUI::OnSpellMiss(uint64_t target, uint32_t reason) {
  StandinsRecord("CGGameUI::OnSpellMiss(0x%016" PRIX64 ", %u)", target, reason);
}
void CGGameUI::UpdateUnitName(uint64_t guid) { StandinsRecord("CGGameUI::UpdateUnitName(0x%016" PRIX64 ")", guid); }
void CGGameUI::MarkPortraitDirty(uint64_t guid) { StandinsRecord("CGGameUI::MarkPortraitDirty(0x%016" PRIX64 ")", guid); }
void CGGameUI::SetMinimapZoneText(const char* text) {
  StandinsRecord("CGGameUI::SetMinimapZoneText(\"%s\")", text ? text : "(null)");
}
void CGGameUI::SetZoneText(uint32_t zoneId, const char* zoneText, const char* subzoneText) {
  StandinsRecord("CGGameUI::SetZoneText(%u, \"%s\", \"%s\")", zoneId, zoneText ? zoneText : "(null)",
                 subzoneText ? subzoneText : "(null)");
}
void CGGameUI::CloseLoot(int sendRelease, int unused) { StandinsRecord("CGGameUI::CloseLoot(%d, %d)", sendRelease, unused); }
void CGGameUI::UpdateCurrentSpell()      { StandinsRecord("CGGameUI::UpdateCurrentSpell"); }
void CGGameUI::SetShapeshiftForm(uint32_t f) { StandinsRecord("CGGameUI::SetShapeshiftForm(%u)", f); }
void CGGameUI::RefreshPaperDoll()        { StandinsRecord("CGGameUI::RefreshPaperDoll"); }
void CGGameUI::OnPaperDollHandChanged(uint32_t h) { StandinsRecord("CGGameUI::OnPaperDollHandChanged(%u)", h); }
void CGGameUI::RefreshItemButtons(uint64_t g) { StandinsRecord("CGGameUI::RefreshItemButtons(%llu)", (unsigned long long)g); }
void CGGameUI::RefreshItemWindows(uint64_t g) { StandinsRecord("CGGameUI::RefreshItemWindows(%llu)", (unsigned long long)g); }
void CGActionBarFrame::UpdateSpellButtons(uint32_t entry) { StandinsRecord("CGActionBarFrame::UpdateSpellButtons(%u)", entry); }
void CGActionBarFrame::ShowGrid() { StandinsRecord("CGActionBarFrame::ShowGrid"); }
void CGActionBarFrame::HideGrid() { StandinsRecord("CGActionBarFrame::HideGrid"); }
const char* CGActionBarFrame::GetAttackTexture() {
  StandinsRecord("CGActionBarFrame::GetAttackTexture");
  return nullptr;
}
void CGContainerFrame::OnItemChanged(uint64_t guid) {
  StandinsRecord("CGContainerFrame::OnItemChanged(0x%016" PRIX64 ")", guid);
}
void CGContainerFrame::SignalCooldownUpdate(uint64_t guid) {
  StandinsRecord("CGContainerFrame::SignalCooldownUpdate(0x%016" PRIX64 ")", guid);
}
void CGPaperDollInfoFrame::OnInventoryItemChanged(uint64_t guid) {
  StandinsRecord("CGPaperDollInfoFrame::OnInventoryItemChanged(0x%016" PRIX64 ")", guid);
}
void CGActionBarFrame::SignalUpdateState() { StandinsRecord("CGActionBarFrame::SignalUpdateState"); }
void CGActionBarFrame::SignalCooldownUpdate() { StandinsRecord("CGActionBarFrame::SignalCooldownUpdate"); }
void CGSpellBookFrame::UpdateCurrentSpell() { StandinsRecord("CGSpellBookFrame::UpdateCurrentSpell"); }
void CGSpellBookFrame::SignalCooldownUpdate() { StandinsRecord("CGSpellBookFrame::SignalCooldownUpdate"); }
