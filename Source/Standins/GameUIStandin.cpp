// Owner: Source/Ui/CGGameUI.cpp
#include "Standins/GameUIStandin.h"
#include "Standins/Standins.h"

void CGGameUI::RegisterFrameTypes()   { StandinsRecord("CGGameUI::RegisterFrameTypes"); }
void CGGameUI::RequestReload()        { StandinsRecord("CGGameUI::RequestReload"); }
void CGScriptEvents::InitEventNames() { StandinsRecord("CGScriptEvents::InitEventNames"); }
