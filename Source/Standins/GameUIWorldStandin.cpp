// Owner: Source/Ui/CGGameUI.cpp
// The game interface's side of the world frame.
#include "Ui/CGGameUI.h"
#include "Standins/Standins.h"


void CGGameUI::OnWorldMouseDown(uint32_t button) { StandinsRecord("CGGameUI::OnWorldMouseDown(%u)", button); }
