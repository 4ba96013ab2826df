// The game data tables: not built yet. The declarations are the owner's; ClientDBStandin.cpp records each call.
#pragma once

#include <cstdint>

void ClientDBInitialize();
void ClientDBDestroy();
