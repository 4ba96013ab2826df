// Entering and leaving the world: not built yet. The declarations are the owner's; ClientWorldStandin.cpp records each call.
#pragma once

#include "Quillan/C3Vector.h"

#include <cstdint>

// Starts the world systems and loads the map around position (the glue, once its interface is down).
void ClientEnterWorld(int32_t mapId, const NQuillan::C3Vector& position);

// Leaves the world when the client is in it; nothing otherwise.
void ClientLeaveWorld(int toCharSelect, int backToGlue, int setStatus);
