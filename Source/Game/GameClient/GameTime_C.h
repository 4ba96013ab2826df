// The client's game clock: not built yet. The declarations are the owner's;
// Standins/GameFeaturesStandin.cpp records each call.
#pragma once

struct EvtIdleData;

void GameTime_C_Initialize();
void GameTime_C_Update(const EvtIdleData* data);
void GameTime_C_Shutdown();
