// Game sound: not built yet. The declarations are the owner's; SoundInterfaceStandin.cpp records each call.
#pragma once

#include "Quillan/C3Vector.h"

#include <cstdint>

void SoundInterfaceInitialize();
void SoundInterfaceShutdown();
void SoundInterfaceEnterWorld();
void SoundInterfaceLeaveWorld();

// ---- zone sounds ----------------------------------------------------------------------------------
void SoundInterfaceSetZoneMusic        (uint32_t zoneMusicId);
void SoundInterfaceSetZoneAmbience     (uint32_t ambience1, uint32_t ambience2);
void SoundInterfaceStopZoneAmbience    ();
void SoundInterfaceSetZonePreferences  (uint32_t preference1, uint32_t preference2, uint32_t milliseconds);
void SoundInterfacePlayZoneIntro       (uint32_t soundId, uint32_t priority);
void SoundInterfaceSetChunkDebugCommands(int indoor, uint32_t mapId);
void SoundInterfaceSetDefaultEnvironment(int indoor);

// ---- object sounds --------------------------------------------------------------------------------
class SoundHandle;
typedef SoundHandle* HSOUND;

// False when the entry does not exist; otherwise true and whether it loops.
bool   SoundInterfaceLookupEntry        (int32_t soundEntryId, bool* looping);
// A positional sound the caller owns (release it with Sound::Release).
HSOUND SoundInterfacePlayPositionalSound(int32_t soundEntryId, const NQuillan::C3Vector& position, int32_t playCount);
// A one-shot sound; file index -1 picks one at random.
void   SoundInterfacePlaySound          (int32_t soundEntryId, const NQuillan::C3Vector& position, int32_t fileIndex,
                                         float volume);
namespace Sound {
// Stops the sound and clears the handle.
void   Release                          (HSOUND* sound);
}  // namespace Sound

// The stand-in's sound entries that loop (every other id exists and plays once).
void   SoundInterfaceStandinSetLooping  (int32_t soundEntryId, bool looping);
