// The party frames: not built yet. The declaration is the owner's;
// Standins/PartyFrameStandin.cpp records each call.
#pragma once

#include <cstdint>

// An update message changed the active player.
void PartyFrameOnActivePlayerChanged(uint64_t guid);
