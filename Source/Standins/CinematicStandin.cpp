// Owner: Source/Ui/CGCinematicFrame.cpp
// In-game cinematics.
#include "Ui/CGGameUI.h"
#include "Standins/Standins.h"

// Records starting and stopping a cinematic without playing one; the start record includes the
// cinematic's number.
void CGGameUI::StartCinematic(uint32_t cinematic) { StandinsRecord("CGGameUI::StartCinematic(%u)", cinematic); }
void CGGameUI::StopCinematic() { StandinsRecord("CGGameUI::StopCinematic"); }
