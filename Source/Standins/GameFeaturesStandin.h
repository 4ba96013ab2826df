// Spells and game features in the world (skill lines, game time, taxi map, weapon trails, world
// text, violence level, loot, name plates): not built yet. The declarations are the owner's;
// GameFeaturesStandin.cpp records each call.
#pragma once

struct EvtIdleData;

void SpellTableInitialize();
void SpellTableShutdown();
void GameTime_C_Initialize();
void GameTime_C_Update(const EvtIdleData* data);
void GameTime_C_Shutdown();
void TaxiMapInitialize();
void TaxiMapShutdown();
void WeaponTrailsInitialize();
void WeaponTrailsShutdown();
void WorldTextShutdown();
void ViolenceLevelInitialize();
void LootInitialize();
void LootShutdown();
void PlayerNameInitialize();
void PlayerNameShutdown();
