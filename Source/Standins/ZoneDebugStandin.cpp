// Owner: Source/ObjectMgrClient/ZoneDebug.cpp
#include "Standins/ZoneDebugStandin.h"
#include "Standins/Standins.h"

// Records start and shutdown; the zone test accepts every position and leaves no record.
void ZoneDebugInitialize() { StandinsRecord("ZoneDebugInitialize"); }
void ZoneDebugShutdown()   { StandinsRecord("ZoneDebugShutdown"); }
bool ZoneDebugSameZone(float, float) { return true; }
