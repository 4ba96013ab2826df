// Owner: Source/Ui/CGQuestFrame.cpp
// NPC dialogs, maps and small windows.
#include "Ui/CGQuestFrame.h"
#include "Standins/Standins.h"

void CGQuestFrame::Close() { StandinsRecord("CGQuestFrame::Close"); }
