// Owner: Source/Game/GameClient/WeaponTrails.cpp
#include "Game/GameClient/PlayerName.h"
#include "Game/GameClient/WeaponTrails.h"
#include "Game/GameClient/WorldText.h"
#include "Standins/Standins.h"

void WeaponTrailsInitialize() { StandinsRecord("WeaponTrailsInitialize"); }
void WeaponTrailsShutdown()   { StandinsRecord("WeaponTrailsShutdown"); }
void WorldTextShutdown()      { StandinsRecord("WorldTextShutdown"); }
void PlayerNameInitialize()   { StandinsRecord("PlayerNameInitialize"); }
void PlayerNameShutdown()     { StandinsRecord("PlayerNameShutdown"); }
