// Owner: Source/Ui/CGTooltip.cpp
#include "Ui/CGTooltip.h"
#include "Standins/GameTooltipStandinControl.h"
#include "Standins/Standins.h"

uint64_t g_tooltipStandinUnit;

uint64_t CGTooltip::GetDebugUnit()     { return g_tooltipStandinUnit; }
void     CGTooltip::AddLine(const char* text) { StandinsRecord("CGTooltip::AddLine(\"%s\")", text); }
void     CGTooltip::Layout()           { StandinsRecord("CGTooltip::Layout"); }
void     CGTooltip::ClearDebugUnit()   { g_tooltipStandinUnit = 0; }
