// Money coins: not built yet. The declarations are the owner's;
// Standins/MapDisplayStandin.cpp records each call.
#pragma once

void LootInitialize();
void LootShutdown();
