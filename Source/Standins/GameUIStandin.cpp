// Owner: Source/Ui/CGGameUI.cpp
#include "Standins/GameUIStandin.h"
#include "Standins/Standins.h"

void CGGameUI::RegisterFrameTypes()   { StandinsRecord("CGGameUI::RegisterFrameTypes"); }
void CGGameUI::RequestReload()        { StandinsRecord("CGGameUI::RequestReload"); }
uint64_t g_gameUIStandinTarget;
uint64_t CGGameUI::GetLockedTarget()      { return g_gameUIStandinTarget; }
void CGScriptEvents::InitEventNames() { StandinsRecord("CGScriptEvents::InitEventNames"); }
