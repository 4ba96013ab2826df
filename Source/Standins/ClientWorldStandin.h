// Entering and leaving the world: not built yet. The declarations are the owner's; ClientWorldStandin.cpp records each call.
#pragma once

#include <cstdint>

// Leaves the world when the client is in it; nothing otherwise.
void ClientLeaveWorld(int toCharSelect, int backToGlue, int setStatus);
