// Owner: Source/WorldClient/MapDebugStats.cpp
#include "Standins/MapStandin.h"
#include "Standins/Standins.h"
#include "WorldClient/Map.h"
#include "WorldClient/MapMem.h"
#include "WorldClient/MapObj.h"
#include "WorldClient/World.h"
#include "YFile2.h"

#include <cfloat>

// Keeps the answers for the terrain calls, starting from the defaults in MapStandinAnswers.
MapStandinAnswers g_mapStandin;

// Copies all 22 counters, so the caller's array needs room for 22. The call itself is not
// recorded.
void MapGetDebugStats(uint32_t stats[22]) {
  for (uint32_t i = 0; i < 22; ++i)
    stats[i] = g_mapStandin.debugStats[i];
}

// ---- the records' own operations ---------------------------------------------------------------
void CMapObjDef::SetupLights()      { StandinsRecord("CMapObjDef::SetupLights(%p)", (void*)this); }

