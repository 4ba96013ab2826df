// Reverb environments: the listener's reverb properties with their two presets per area (normal
// and inside a liquid) and fades between them, and the per-sample reverb records. The layer's
// reverb operations are empty here; the properties are kept and read back. Main thread only.
#pragma once

#include "Os/OsSound.h"

#include <cstdint>

// ---- constants -------------------------------------------------------------------------------
constexpr uint32_t REVERB_MODE_NORMAL  = 0;
constexpr uint32_t REVERB_MODE_LIQUID  = 1;
constexpr uint32_t REVERB_CAMERA_DRY   = 15;   // the world's camera liquid for "none"

// ---- interface -------------------------------------------------------------------------------
// The properties used whenever no preset applies.
const SOUNDREVERBPROPERTIES& SoundInterfaceOffPreset();
// 1 while the camera is inside a liquid, else 0; the first call after start-up always applies.
void     SoundInterfaceSetEnvironmentMode (uint32_t mode);
uint32_t SoundInterfaceGetEnvironmentMode ();
void     SoundInterfaceSetReverbProperties(const SOUNDREVERBPROPERTIES& normal, const SOUNDREVERBPROPERTIES& liquid);
void     SoundInterfaceSetReverbRoom      (int32_t room);
const SOUNDREVERBPROPERTIES& SoundInterfaceGetReverbProperties();
// A SoundSamplePreferences row's per-channel record; null for a negative identifier or no row.
const SOUNDREVERBCHANNEL* SoundInterfaceGetReverbInfo(int32_t samplePreference);
// The fade's IDLE handler.
int      SoundInterfaceReverbFadeIdle     (const void* data, void* param);
bool     SoundInterfaceReverbFading       ();
