// Owner: Source/Ui/WorldFrame/TooltipSpell.cpp
// The spell and buff texts of the game tooltip: not built yet. Each
// shows nothing and answers "no line that changes with time".
#include "Ui/CGTooltip.h"
#include "Standins/Standins.h"

uint32_t CGTooltip::s_spellId;
int32_t  CGTooltip::s_spellPending;

int CGTooltip::SetSpell(uint32_t spellId, int isAction, uint32_t, int) {
  StandinsRecord("CGTooltip::SetSpell(%u, %d)", spellId, isAction);
  return 0;
}
int CGTooltip::SetBuff(uint32_t spellId, uint32_t auraFlags) {
  StandinsRecord("CGTooltip::SetBuff(%u, %u)", spellId, auraFlags);
  return 0;
}
