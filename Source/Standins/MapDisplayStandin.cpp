// Owner: Source/Game/GameClient/TaxiMap.cpp
#include "Game/GameClient/TaxiMap.h"
#include "Game/Loot.h"
#include "Game/ViolenceLevel.h"
#include "Standins/Standins.h"

// Records the start and stop calls of the taxi map and of loot, and the start of the violence
// level, by name. No state is set up, so nothing has to be released.
void TaxiMapInitialize()       { StandinsRecord("TaxiMapInitialize"); }
void TaxiMapShutdown()         { StandinsRecord("TaxiMapShutdown"); }
void ViolenceLevelInitialize() { StandinsRecord("ViolenceLevelInitialize"); }
void LootInitialize()          { StandinsRecord("LootInitialize"); }
void LootShutdown()            { StandinsRecord("LootShutdown"); }
