// Game sound: not built yet. The declarations are the owner's; the stand-ins
// (Standins/SoundInterfaceStandin.cpp, Standins/GlueSoundStandin.cpp) record each call.
#pragma once

#include "Quillan/C3Vector.h"

#include <cstdint>

void SoundInterfaceInitialize();
void SoundInterfaceShutdown();
void SoundInterfaceEnterWorld();
void SoundInterfaceLeaveWorld();

// ---- glue music and script functions ---------------------------------------------------------------
// Null or "" as the owner describes: null fades the music out and forgets it.
void SoundInterfacePlayGlueMusic          (const char* name);
void SoundInterfaceRegisterScriptFunctions  ();
void SoundInterfaceUnregisterScriptFunctions();

// ---- zone sounds ----------------------------------------------------------------------------------
void SoundInterfaceSetZoneMusic        (uint32_t zoneMusicId);
void SoundInterfaceSetZoneAmbience     (uint32_t ambience1, uint32_t ambience2);
void SoundInterfaceStopZoneAmbience    ();
void SoundInterfaceSetZonePreferences  (uint32_t preference1, uint32_t preference2, uint32_t milliseconds);
void SoundInterfacePlayZoneIntro       (uint32_t soundId, uint32_t priority);
void SoundInterfaceSetChunkDebugCommands(int indoor, uint32_t mapId);
void SoundInterfaceSetDefaultEnvironment(int indoor);

// ---- sounds of objects ----------------------------------------------------------------------------
class Sound;
class CGObject_C;

// A held sound started with a fade-in; null when the sound layer gives none.
Sound* SoundInterfacePlayFadeInSound    (uint32_t soundEntry, int32_t fileIndex, float fadeSeconds, int looping);
void   SoundInterfaceAttachSoundToObject(Sound* sound, CGObject_C* object);

// False when the entry does not exist; otherwise true and whether it loops.
bool   SoundInterfaceLookupEntry        (int32_t soundEntryId, bool* looping);
// A positional sound the caller owns (release it with Sound::Release); null from the stand-in.
Sound* SoundInterfacePlayPositionalSound(int32_t soundEntryId, const NQuillan::C3Vector& position, int32_t playCount);
// A one-shot sound; file index -1 picks one at random.
void   SoundInterfacePlaySound          (int32_t soundEntryId, const NQuillan::C3Vector& position, int32_t fileIndex,
                                         float volume);

// ---- doodad sounds ----------------------------------------------------------------------------------
// A looping sound at a world position: a handle (entry in the high 16 bits, slot in the low), 0
// for id 0. Stopping handle 0 does nothing.
uint32_t SoundInterfaceDoodadStartLoop (uint32_t soundId, const NQuillan::C3Vector& position);
void     SoundInterfaceDoodadStopLoop  (uint32_t handle);
// Once, 2 units above the position; nothing for id 0.
void     SoundInterfaceDoodadPlayOnce  (uint32_t soundId, const NQuillan::C3Vector& position);
