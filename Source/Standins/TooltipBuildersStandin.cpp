// Owner: Source/Ui/WorldFrame/TooltipItem.cpp
// The item, spell and buff texts of the game tooltip and the action button's: not built yet. Each
// shows nothing and answers "no line that changes with time".
#include "Ui/CGTooltip.h"
#include "Standins/Standins.h"

int32_t  CGTooltip::s_itemNameOnly;
int32_t  CGTooltip::s_itemFlag;
uint32_t CGTooltip::s_spellId;
int32_t  CGTooltip::s_spellPending;

int CGTooltip::SetItem(uint32_t itemId, uint64_t, uint64_t, int, int, const TOOLTIPITEMEXTRA*) {
  StandinsRecord("CGTooltip::SetItem(%u)", itemId);
  return 0;
}
int CGTooltip::SetSpell(uint32_t spellId, int isAction, uint32_t, int) {
  StandinsRecord("CGTooltip::SetSpell(%u, %d)", spellId, isAction);
  return 0;
}
int CGTooltip::SetBuff(uint32_t spellId, uint32_t auraFlags) {
  StandinsRecord("CGTooltip::SetBuff(%u, %u)", spellId, auraFlags);
  return 0;
}
