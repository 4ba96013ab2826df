// Owner: Source/Ui/CGWorldFrame.cpp
#include "Standins/WorldFrameStandin.h"
#include "Standins/Standins.h"

CGWorldCamera* g_worldFrameStandinCamera;

CGWorldCamera* CGWorldFrame::GetActiveCamera() { return g_worldFrameStandinCamera; }
