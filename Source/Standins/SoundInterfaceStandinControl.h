// The game sound stand-in's answers, for tests (SoundInterface/SoundInterface.h declares the
// owner's functions).
#pragma once

#include "SoundInterface/SoundInterface.h"

#include <cstdint>

// The stand-in's sound entries that play a file through the sound layer while it is up (held
// sounds start there with their fade-in); every other entry gives no sound. Null forgets it.
void SoundInterfaceStandinSetEntryFile(int32_t soundEntryId, const char* filename);
// The stand-in's sound entries that loop (every other id exists and plays once).
void SoundInterfaceStandinSetLooping  (int32_t soundEntryId, bool looping);
