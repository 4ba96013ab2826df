// Owner: Source/Ui/WorldFrame/TooltipItem.cpp
// The item texts of the game tooltip: not built yet. The build shows nothing and answers "no line
// that changes with time".
#include "Ui/CGTooltip.h"
#include "Standins/Standins.h"

int32_t  CGTooltip::s_itemNameOnly;
int32_t  CGTooltip::s_itemFlag;

int CGTooltip::SetItem(uint32_t itemId, uint64_t, uint64_t, int, int, const TOOLTIPITEMEXTRA*) {
  StandinsRecord("CGTooltip::SetItem(%u)", itemId);
  return 0;
}
