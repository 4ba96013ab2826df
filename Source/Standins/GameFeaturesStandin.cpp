// Owner: Source/Game/GameTime.cpp
#include "Standins/GameFeaturesStandin.h"
#include "Standins/Standins.h"

void SpellTableInitialize()   { StandinsRecord("SpellTableInitialize"); }
void SpellTableShutdown()     { StandinsRecord("SpellTableShutdown"); }
void GameTime_C_Initialize()  { StandinsRecord("GameTime_C_Initialize"); }
void GameTime_C_Update(const EvtIdleData*) {}
void GameTime_C_Shutdown()    { StandinsRecord("GameTime_C_Shutdown"); }
void TaxiMapInitialize()      { StandinsRecord("TaxiMapInitialize"); }
void TaxiMapShutdown()        { StandinsRecord("TaxiMapShutdown"); }
void WeaponTrailsInitialize() { StandinsRecord("WeaponTrailsInitialize"); }
void WeaponTrailsShutdown()   { StandinsRecord("WeaponTrailsShutdown"); }
void WorldTextShutdown()      { StandinsRecord("WorldTextShutdown"); }
void ViolenceLevelInitialize() { StandinsRecord("ViolenceLevelInitialize"); }
void LootInitialize()         { StandinsRecord("LootInitialize"); }
void LootShutdown()           { StandinsRecord("LootShutdown"); }
void PlayerNameInitialize()   { StandinsRecord("PlayerNameInitialize"); }
void PlayerNameShutdown()     { StandinsRecord("PlayerNameShutdown"); }
