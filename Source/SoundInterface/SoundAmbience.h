// Doodad emitters, water sounds and the MIDI ambience: the world's ambient layer, running between
// world entry and exit on IDLE handlers. Main thread only.
#pragma once

#include "Quillan/C3Vector.h"

#include <cstdint>

class Sound;

// ---- constants -------------------------------------------------------------------------------
constexpr uint32_t DOODAD_GROUPS         = 8;
constexpr uint32_t DOODAD_EMITTERS       = 8;
constexpr uint32_t WATER_KINDS           = 4;
constexpr uint32_t WATER_SUBTYPES        = 3;
constexpr uint32_t WATER_MAX_SOUNDING    = 2;
constexpr float    WATER_RADIUS          = 9.0f;
constexpr float    WATER_FADE            = 5.0f;

// ---- water -----------------------------------------------------------------------------------
// Every slot's sound fades out over 5 s, or stops at once, and is forgotten.
void     SoundInterfaceStopWaterSounds        (bool atOnce);
void     SoundInterfaceSetAmbienceSilenced    (bool silenced);
// The next water sounds start at full volume (the camera came out of a liquid).
void     SoundInterfaceResumeWaterWithoutFade ();

// ---- for the tests ---------------------------------------------------------------------------
int      SoundInterfaceDoodadIdle             (const void* data, void* param);
int      SoundInterfaceWaterIdle              (const void* data, void* param);
int32_t  SoundInterfaceDoodadGroupEntry       (uint32_t group);   // -1 free
uint32_t SoundInterfaceDoodadGroupMask        (uint32_t group);
Sound*   SoundInterfaceDoodadGroupSound       (uint32_t group);
int32_t  SoundInterfaceDoodadGroupEmitter     (uint32_t group);
Sound*   SoundInterfaceWaterSound             (uint32_t kind);
int32_t  SoundInterfaceAmbienceSilenced       ();
