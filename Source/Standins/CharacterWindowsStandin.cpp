// Owner: Source/Ui/CGCharacterWindows.cpp
// The character windows, loot and the action bar.
#include "Ui/CGGameUI.h"
#include "Ui/CGActionBarFrame.h"
#include "Ui/CGSpellBookFrame.h"
#include "Standins/Standins.h"

#include <cinttypes>

void CGGameUI::UpdateCurrentSpell()      { StandinsRecord("CGGameUI::UpdateCurrentSpell"); }
void CGGameUI::SetShapeshiftForm(uint32_t f) { StandinsRecord("CGGameUI::SetShapeshiftForm(%u)", f); }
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
void CGActionBarFrame::SignalUpdateState() { StandinsRecord("CGActionBarFrame::SignalUpdateState"); }
void CGActionBarFrame::SignalCooldownUpdate() { StandinsRecord("CGActionBarFrame::SignalCooldownUpdate"); }
void CGSpellBookFrame::UpdateCurrentSpell() { StandinsRecord("CGSpellBookFrame::UpdateCurrentSpell"); }
void CGSpellBookFrame::SignalCooldownUpdate() { StandinsRecord("CGSpellBookFrame::SignalCooldownUpdate"); }
void CGSpellBookFrame::AddSpell(int32_t spell, int32_t slotHint, int32_t announce) {
  StandinsRecord("CGSpellBookFrame::AddSpell(%d, %d, %d)", spell, slotHint, announce);
}
void CGSpellBookFrame::RemoveSpell(int32_t spell) { StandinsRecord("CGSpellBookFrame::RemoveSpell(%d)", spell); }
void CGActionBarFrame::RemoveSpell(int32_t spell) { StandinsRecord("CGActionBarFrame::RemoveSpell(%d)", spell); }

// ---- m79: the player's notices ---------------------------------------------------------------------------
void CGActionBarFrame::InitSlot(uint32_t slot, uint32_t value) {
  StandinsRecord("CGActionBarFrame::InitSlot(%u, %u)", slot, value);
}
void CGActionBarFrame::ReplaceSpell(int32_t o, int32_t n) { StandinsRecord("CGActionBarFrame::ReplaceSpell(%d, %d)", o, n); }
void CGSpellBookFrame::Reset() { StandinsRecord("CGSpellBookFrame::Reset"); }
void CGSpellBookFrame::ReplaceSpell(int32_t o, int32_t n) { StandinsRecord("CGSpellBookFrame::ReplaceSpell(%d, %d)", o, n); }
void CGSpellBookFrame::ClearPetSpells() { StandinsRecord("CGSpellBookFrame::ClearPetSpells"); }
void CGSpellBookFrame::AddPetSpell(int32_t spell) { StandinsRecord("CGSpellBookFrame::AddPetSpell(%d)", spell); }
void CGSpellBookFrame::SignalSpellsChanged() { StandinsRecord("CGSpellBookFrame::SignalSpellsChanged"); }

