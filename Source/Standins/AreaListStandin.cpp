// Owner: Source/WorldClient/AreaList.cpp
#include "Standins/AreaListStandin.h"
#include "Standins/Standins.h"

// Each call leaves its name in the record and nothing more.
void AreaListInitialize() { StandinsRecord("AreaListInitialize"); }
void AreaListShutdown()   { StandinsRecord("AreaListShutdown"); }
