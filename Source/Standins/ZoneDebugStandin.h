// The zone debug map: not built yet. The declarations are the owner's; ZoneDebugStandin.cpp records each call.
#pragma once

#include <cstdint>

void ZoneDebugInitialize();
void ZoneDebugShutdown();
