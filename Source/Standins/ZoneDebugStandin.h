// The zone debug map: not built yet. The declarations are the owner's; ZoneDebugStandin.cpp records each call.
#pragma once

#include <cstdint>

void ZoneDebugInitialize();
void ZoneDebugShutdown();
// Whether (x, y) lies in the active player's debug zone; true with no zone map and no player.
bool ZoneDebugSameZone(float x, float y);
