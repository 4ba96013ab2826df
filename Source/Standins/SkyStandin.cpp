// Owner: Source/WorldClient/Sky.cpp
// The sky is not built yet: drawing it records the call and draws nothing.
#include "Standins/Standins.h"
#include "WorldClient/DayNight.h"

void DayNightRenderSky() { StandinsRecord("DayNightRenderSky"); }
