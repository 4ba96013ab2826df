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

// ---- doodad sounds ----------------------------------------------------------------------------------
// A looping sound at a world position: a handle (entry in the high 16 bits, slot in the low), 0
// for id 0. Stopping handle 0 does nothing.
uint32_t SoundInterfaceDoodadStartLoop (uint32_t soundId, const NQuillan::C3Vector& position);
void     SoundInterfaceDoodadStopLoop  (uint32_t handle);
// Once, 2 units above the position; nothing for id 0.
void     SoundInterfaceDoodadPlayOnce  (uint32_t soundId, const NQuillan::C3Vector& position);
