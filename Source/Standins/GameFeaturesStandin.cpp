// Owner: Source/Game/GameTime.cpp
#include "Magic/MagicClient/SpellTable.h"
#include "Game/GameClient/GameTime_C.h"
#include "Game/GameClient/WeaponTrails.h"
#include "Game/GameClient/WorldText.h"
#include "Game/GameClient/PlayerName.h"
#include "Standins/Standins.h"

// Records the start and stop of spells, game time, weapon trails, world text and player names;
// none of them keeps state here.
void SpellTableInitialize()   { StandinsRecord("SpellTableInitialize"); }
void SpellTableShutdown()     { StandinsRecord("SpellTableShutdown"); }
void GameTime_C_Initialize()  { StandinsRecord("GameTime_C_Initialize"); }
// Leaves no record, so game time updates do not appear among the recorded calls.
void GameTime_C_Update(const EvtIdleData*) {}
void GameTime_C_Shutdown()    { StandinsRecord("GameTime_C_Shutdown"); }
void WeaponTrailsInitialize() { StandinsRecord("WeaponTrailsInitialize"); }
void WeaponTrailsShutdown()   { StandinsRecord("WeaponTrailsShutdown"); }
void WorldTextShutdown()      { StandinsRecord("WorldTextShutdown"); }
void PlayerNameInitialize()   { StandinsRecord("PlayerNameInitialize"); }
void PlayerNameShutdown()     { StandinsRecord("PlayerNameShutdown"); }
